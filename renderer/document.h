// The document tree: the abstract node with its children and tag properties, the document root
// that drives pagination and drawing over its page templates, style classes, the render settings
// every document shares and the registry that numbers the nodes for the node queries.
#pragma once

#include "platform/gdi_types.h"
#include "renderer/item_types.h"
#include "renderer/properties.h"
#include "renderer/property_store.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CImageBuffer;
class TFolvaneer;
class TPage;
class TClass;
class XMLElement;

// What one pass over a page template does: count pages, draw them, or neither (measuring).
struct TRenderPass {
    bool counting = false;
    bool drawing = true;
    int32_t first = 0;
    int32_t last = 0;
};

// The page drawing code hands this to the document's page-break function; the function may
// replace the canvas and the save options.
struct TPageBreakStruct {
    win::HDC canvas = 0;
    bool saveToFiles = false;
    uint32_t pageFileFormat = 2;
    std::string saveDir;
    TFolvaneer* renderer = nullptr;
};
using PageBreakFunction = bool (*)(TPageBreakStruct& params);

class TDocItem {
public:
    TDocItem(TDocItem* parent, folvane::ItemType type);
    virtual ~TDocItem();
    TDocItem(const TDocItem&) = delete;
    TDocItem& operator=(const TDocItem&) = delete;

    TTagProperty* GetProperty(int index) const { return properties_.At(index); }
    // Makes `follower` take each new value of `leader`, both properties of this item.
    void FollowProperty(TTagProperty* follower, TTagProperty* leader) {
        properties_.Follow(follower, leader);
    }
    int GetPropertyCount() const { return properties_.Count(); }
    TDocItem* GetChild(int index) const { return children_[index].get(); }
    int GetChildCount() const { return static_cast<int>(children_.size()); }
    // A pass over the thousands of children of a template would wait for each one's memory in
    // turn, as the tree is larger than the caches; the pass asks for the memory of the child a
    // few places ahead of the one at `index` instead, which arrives while it works.
    void PrefetchChildAhead(int index) const {
        constexpr int kAhead = 2;
        // About the size of a letter's or a mark's item; the lines beyond a smaller one are
        // those of the item made after it, which the pass nearly always reads next anyway.
        constexpr int kItemBytes = 2048;
        if (index + kAhead >= GetChildCount()) return;
        const auto* child = reinterpret_cast<const char*>(GetChild(index + kAhead));
        for (int offset = 0; offset < kItemBytes; offset += 64)
            __builtin_prefetch(child + offset);
    }
    TDocItem* GetSibling(int index) const;
    int GetSiblingCount() const;
    int GetIndex() const;
    virtual void ReadXML(const XMLElement* element) = 0;
    TTagProperty* FindProperty(std::string_view name) const;
    template <class F> void ForEachScalarProperty(F&& visit) const {
        properties_.ForEachScalar(std::forward<F>(visit));
    }

    // Constructs a property owned by this item, appended to its property list.
    template <class P, class... Args> P* NewProperty(TPropertyName name, Args&&... args) {
        return properties_.Emplace<P>(name, std::forward<Args>(args)...);
    }
    // Appends a child and answers it.
    template <class T> T* AppendChild(std::unique_ptr<T> child) {
        T* raw = child.get();
        children_.push_back(std::move(child));
        return raw;
    }

    TDocItem* GetParent() const { return parent_; }
    uint32_t NodeId() const { return nodeId_; }
    int32_t TypeCode() const { return typeCode_; }

private:
    const int32_t typeCode_;
    TDocItem* parent_;
    std::vector<std::unique_ptr<TDocItem>> children_;
    uint32_t nodeId_ = 0;
    TPropertyStore properties_;

    friend class TDocument;
};

// A style class: the properties named by its attributes, applied to the items that name it.
class TClass : public TDocItem {
public:
    explicit TClass(TDocItem* document);
    void ReadXML(const XMLElement* element) override;
    const std::string& Name() const { return name_; }

private:
    std::string name_;
};

// The values every document and item read while laying out and drawing; each renderer copies
// its own in before it paginates or draws.
struct TRenderSettings {
    win::HDC device = 0;
    win::HDC canvas = 0;
    uint32_t resolution = 0;
    uint32_t physicalWidth = 0;
    uint32_t physicalHeight = 0;
    double scale = 1.0;
};

class TDocument : public TDocItem {
public:
    explicit TDocument(TFolvaneer* renderer);
    ~TDocument() override;

    void ReadXML(const XMLElement*) override {}

    static TRenderSettings& Settings();
    static win::HDC GetCanvas() { return Settings().canvas; }

    TPage* GetPage(int index) const;
    int GetPageCount() const;
    std::string GetSavedPagesFile(int index) const;
    int GetSavedPagesFileCount() const { return static_cast<int>(savedFiles_.size()); }
    void AddSavedPagesFile(const std::string& name) { savedFiles_.push_back(name); }
    int GetPhysicalPageCount() const;
    int GetCurrentPageIndex() const { return currentPage_; }
    int GetCurrentPageNumber() const;
    int GetClassCount() const { return static_cast<int>(classes_.size()); }
    TClass* GetClass(int index) const { return classes_[index].get(); }
    TClass* FindClass(const std::string& name) const;
    TPage* NewPage();
    void ReadStyle(const XMLElement* style);

    int Paginate(bool countPages);
    bool RenderPages(int first, int last);
    bool Render() { return RenderPages(0, 0); }
    bool RenderRange(int first, int last);
    CImageBuffer* GetImageBuffer() const;

    TFolvaneer* renderer = nullptr;
    std::u16string title;
    std::u16string scriptVersion;
    PageBreakFunction pageBreakFunction = nullptr;
    bool saveToFiles = false;
    uint32_t pageFileFormat = 2;
    std::string saveDir;
    int32_t imageBufferMode = 2;
    CImageBuffer* givenImageBuffer = nullptr;

private:
    std::vector<std::string> savedFiles_;
    int currentPage_ = 0;
    std::vector<std::unique_ptr<TClass>> classes_;
    std::unique_ptr<CImageBuffer> ownImageBuffer_;
};

// The process-wide node registry behind the node queries: ids from 1, entry 0 never used.
namespace folvane {
uint32_t RegisterNode(TDocItem* item);
void UnregisterNode(uint32_t id);
void ResetNodeRegistry();
// The item with that id, or null for 0, an id past the registry or an emptied entry.
TDocItem* FindNode(uint32_t id);
std::size_t NodeRegistryLength();
} // namespace folvane
