// The masks a thread keeps from drawing to drawing: the spans a figure covers, found again by a
// key that holds everything they depend on. The table has a fixed room in bytes; the oldest
// masks go first when it is full.
#pragma once

#include <QRect>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace platform::gdi {

// The rows of a mask as spans of covered columns: runs[rowStart[y]] .. runs[rowStart[y + 1]]
// holds [from, to) pairs.
struct Mask {
    std::vector<int32_t> rowStart;
    std::vector<int32_t> runs;
    // Where a mask kept by its figure's name goes (for a fill kept with its outline, where its
    // corner lies from the fill's), and the pixels that figure can reach.
    int left = 0, top = 0;
    QRect reach;
    // The runs of an outline kept with the fill, set after it.
    std::unique_ptr<Mask> outline;

    size_t words() const {
        return rowStart.size() + runs.size() + (outline ? outline->words() : 0);
    }
};

// A mask as it is stamped, wherever its rows and runs are kept.
struct MaskView {
    const int32_t* rowStart = nullptr;
    const int32_t* runs = nullptr;
    int rows = 0;
    int left = 0, top = 0;
    QRect reach;

    MaskView() = default;
    // The view of `mask` with its rows and runs at `rowStart` and `runs`.
    MaskView(const Mask& mask, const int32_t* rowStart, const int32_t* runs)
        : rowStart(rowStart), runs(runs), rows(int(mask.rowStart.size()) - 1), left(mask.left),
          top(mask.top), reach(mask.reach) {}
    explicit MaskView(const Mask& mask) : MaskView(mask, mask.rowStart.data(), mask.runs.data()) {}
};

// A fill's mask and the outline kept with it, if any.
struct MaskViews {
    MaskView fill;
    MaskView outline;

    MaskViews() = default;
    explicit MaskViews(const Mask& mask) : fill(mask) {
        if (mask.outline) outline = MaskView(*mask.outline);
    }
};

// What a kept entry holds, as the first byte of its key, so that keys of different kinds never
// meet whatever bytes follow.
enum class MaskKind : uint8_t {
    // A path's fill, by its fill rule and points.
    PathFill,
    // Polygons' fill, by their fill rule and points.
    PolygonsFill,
    // Polygons' fill with their one-pixel outline of the same colour, as one mask.
    PolygonsFillAndOutline,
    // Polygons' one-pixel outline, by their points.
    PolygonsOutline,
    // A named figure's fill, drawn where it lies.
    NamedFill,
    // A named figure's fill with a named outline kept beside it.
    NamedFillAndOutline,
    // The pixels of a named figure.
    NamedPixels,
};

// The key of a kept entry: its kind and then the bytes its callers append. Each key has memory
// of its own (reused from the thread's keys that went before), so that making a mask, whatever
// it draws, cannot change the key it is kept under.
class MaskKey {
public:
    explicit MaskKey(MaskKind kind);
    ~MaskKey();
    MaskKey(const MaskKey&) = delete;
    MaskKey& operator=(const MaskKey&) = delete;

    // Room for `size` more bytes, which the caller writes, valid until the next append.
    char* extend(size_t size) {
        const size_t at = bytes_.size();
        bytes_.resize(at + size);
        return bytes_.data() + at;
    }
    void append(const void* data, size_t size) { std::memcpy(extend(size), data, size); }
    template <class T> void append(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        append(&value, sizeof value);
    }
    std::string_view view() const { return bytes_; }

private:
    std::string bytes_;
};

// A hash of a key's bytes, eight at a time: the table compares the whole key on every hit, so it
// need only spread keys, not resist chosen ones.
struct KeyHash {
    size_t operator()(std::string_view key) const {
        uint64_t h = 0x9E3779B97F4A7C15u ^ key.size();
        const char* p = key.data();
        size_t left = key.size();
        const auto mix = [&h](uint64_t word) {
            h = (h ^ word) * 0xFF51AFD7ED558CCDu;
            h ^= h >> 32;
        };
        for (; left >= 8; left -= 8, p += 8) {
            uint64_t word;
            std::memcpy(&word, p, 8);
            mix(word);
        }
        if (left > 0) {
            uint64_t word = 0;
            std::memcpy(&word, p, left);
            mix(word);
        }
        return size_t(h ^ (h >> 29));
    }
};

// Masks kept by key within `room` bytes (keys and masks, and a fixed cost an entry besides);
// a mask that alone would take more than a sixteenth of the room is not kept.
class MaskCache {
public:
    // What one thread's masks and their keys take in the drawing code.
    static constexpr size_t defaultRoom = size_t(8) << 20;
    // The table starts with this many slots and doubles when it would be more than half full.
    static constexpr size_t firstSlots = 64;

    explicit MaskCache(size_t room = defaultRoom) : room_(room) {}
    MaskCache(const MaskCache&) = delete;
    MaskCache& operator=(const MaskCache&) = delete;
    ~MaskCache();

    const MaskViews* find(std::string_view key) const {
        if (slots_.empty()) return nullptr;
        const uint64_t hash = KeyHash()(key);
        for (size_t i = hash & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
            const Slot& slot = slots_[i];
            if (slot.entry == nullptr) return nullptr;
            if (slot.hash == hash && slot.entry->key() == key) return &slot.entry->views;
        }
    }

    // The views of `fresh`, kept under `key` where it is worth keeping; otherwise `local` is set
    // to views of `fresh` itself, which must then outlive their use. `key` must not be kept yet.
    const MaskViews& keep(std::string_view key, const Mask& fresh, MaskViews& local);

private:
    // A key and its masks' rows and runs in one block with the views of them, so that a hit reads
    // one stretch of memory after the table's slot.
    struct Entry {
        size_t keySize;
        size_t bytes;
        MaskViews views;

        static Entry* make(std::string_view key, const Mask& mask, size_t cost);
        static void free(Entry* entry);
        int32_t* words() { return reinterpret_cast<int32_t*>(this + 1); }
        std::string_view key() const { return {reinterpret_cast<const char*>(this + 1), keySize}; }
    };
    static_assert(std::is_trivially_destructible_v<Entry> && alignof(Entry) >= alignof(int32_t));

    // An open-addressed table: a slot holds its entry's hash, so that a probe past another key
    // mostly reads no entry.
    struct Slot {
        uint64_t hash = 0;
        Entry* entry = nullptr;
    };

    void grow();
    // Takes `entry` out of the table, moving back the slots after it that would otherwise be
    // cut off from where their probes start.
    void erase(const Entry* entry);

    size_t room_;
    std::vector<Slot> slots_;
    // The entries, oldest first, which go first when the cache is full.
    std::deque<Entry*> order_;
    size_t bytes_ = 0;
};

} // namespace platform::gdi
