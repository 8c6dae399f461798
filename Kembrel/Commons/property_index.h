// The process-wide metadata of property keys: the first property built with a key fixes the
// key's type code, name and caption for the whole process.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace kembrel {

struct TObjectMetaProperty {
    std::int32_t TypeCode = 0;
    std::string Name;
    std::string Caption;
};

class TObjectPropertiesIndex {
public:
    static constexpr std::uint16_t MaxKey = 4096;

    static TObjectPropertiesIndex& Instance();

    // The key's record, made from the arguments when the key has none yet; none for keys
    // above MaxKey, which have no place in the index.
    const TObjectMetaProperty* Register(std::uint16_t key, std::int32_t typeCode,
                                        const std::string& name, const std::string& caption);
    const TObjectMetaProperty* GetMeta(std::uint16_t key) const;

private:
    TObjectPropertiesIndex() = default;

    std::array<std::unique_ptr<TObjectMetaProperty>, MaxKey + 1> entries_;
};

} // namespace kembrel
