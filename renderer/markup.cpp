/*
 * Builds a document's item tree from parsed markup. The root must be a document element with a
 * body. The head's children supply the title, the script version and the style classes. The page
 * element becomes the page template, of which only the pagebegin and pageend children are read,
 * and the body's elements are then built into the same template. BuildItems walks the elements
 * recursively: block tags add blocks and recurse up to kMaxItemDepth, content tags add leaf
 * contents, and character data in a childless block that holds text becomes text items. Two small
 * tables map tags to type codes both ways, giving 0 or an empty string for unknown ones.
 */
#include "renderer/markup.h"

#include "renderer/blocks.h"
#include "renderer/contents.h"
#include "renderer/pages.h"
#include "renderer/tables.h"
#include "textconv/utf8.h"
#include "xml/document.h"
#include "xml/element.h"
#include "xml/nodes.h"

#include <string_view>

using namespace folvane;

namespace {

// Tags as views, so that an element name of another length is told apart without a compare.
struct TagCode {
    std::string_view tag;
    int32_t type;
};
constexpr TagCode kBlockTags[] = {
    {"page", kTypePage},           {"p", kTypePara},          {"div", kTypeDiv},
    {"table", kTypeTable},         {"trow", kTypeRow},        {"tcell", kTypeCell},
    {"pagebegin", kTypePageBegin}, {"pageend", kTypePageEnd}, {"pagebreak", kTypePageBreak}};
constexpr TagCode kContentTags[] = {
    {"textfield", kTypeTextField}, {"text", kTypeText}, {"img", kTypeImg},    {"rect", kTypeRect},
    {"ellipse", kTypeEllipse},     {"line", kTypeLine}, {"glyph", kTypeGlyph}};

// An unknown tag gives 0, which names no item kind, so callers use the result as a test.
template <std::size_t N> int32_t TypeOf(const TagCode (&tags)[N], const std::string& tag) {
    for (const auto& entry : tags)
        if (tag == entry.tag) return entry.type;
    return 0;
}

template <std::size_t N> std::string TagOf(const TagCode (&tags)[N], int32_t type) {
    for (const auto& entry : tags)
        if (type == entry.type) return std::string(entry.tag);
    return "";
}

// Tables, rows and page breaks take no bare text.
bool HoldsTextItems(int32_t type) {
    return type == kTypePage || type == kTypePara || type == kTypeDiv || type == kTypeCell ||
           type == kTypePageBegin || type == kTypePageEnd;
}

} // namespace

int32_t BlockTagToType(const std::string& tag) {
    return TypeOf(kBlockTags, tag);
}
int32_t ContentTagToType(const std::string& tag) {
    return TypeOf(kContentTags, tag);
}
std::string BlockTypeToTag(int32_t type) {
    return TagOf(kBlockTags, type);
}
std::string ContentTypeToTag(int32_t type) {
    return TagOf(kContentTags, type);
}

std::string ElementName(const XMLElement* element) {
    // A first call with no buffer sizes the string, and a second writes the name into it.
    std::string name(element->GetElementName(nullptr, false), '\0');
    element->GetElementName(name.data(), false);
    return name;
}

std::string ContentText(const XMLElement* element, int index) {
    // An index out of range, such as a title with no character data, gives an empty text.
    if (index < 0 || index >= element->GetContentCount()) return "";
    const XMLContent* content = element->GetContents()[index];
    std::string text(content->GetValue(nullptr, false), '\0');
    content->GetValue(text.data(), false);
    return text;
}

void BuildItems(const XMLElement* element, TRenderableItem* item, int depth) {
    int childCount = element->GetChildElementCount();
    // Character data is read only from an element with no child elements; in an element that has
    // both, the text is ignored.
    if (childCount == 0 && element->GetContentCount() > 0) {
        if (!folvane::IsBlockType(item->TypeCode()) || !HoldsTextItems(item->TypeCode())) return;
        auto* block = static_cast<TDocBlock*>(item);
        for (int i = 0; i < element->GetContentCount(); ++i) {
            // 18 is kTypeText; each piece of character data becomes its own text item.
            auto* text = static_cast<TText*>(block->AddContent(18));
            text->SetText(textconv::utf8ToUtf16(ContentText(element, i)));
        }
        return;
    }
    // Contents never recurse, and blocks below kMaxItemDepth are dropped together with their
    // subtrees.
    if (!folvane::IsBlockType(item->TypeCode()) || depth >= kMaxItemDepth) return;
    auto* block = static_cast<TDocBlock*>(item);
    for (int i = 0; i < childCount; ++i) {
        const XMLElement* child = element->GetChildElements()[i];
        if (!child) continue;
        std::string name = ElementName(child);
        if (name == "columns") {
            // Column descriptions mean something only to a table.
            if (block->TypeCode() == folvane::kTypeTable)
                ReadTableColumns(child, static_cast<TTable*>(block));
            continue;
        }
        if (int32_t type = BlockTagToType(name)) {
            // A block the parent refuses is skipped with its subtree. Its attributes are read
            // before its children are built, because each child copies its parent's font settings
            // when it is constructed.
            if (TRenderableItem* added = block->AddBlock(type)) {
                added->ReadXML(child);
                BuildItems(child, added, depth + 1);
            }
        } else if (int32_t type = ContentTagToType(name)) {
            // Elements with unknown tags are ignored together with their children.
            if (TRenderableItem* added = block->AddContent(type)) added->ReadXML(child);
        }
    }
}

// Makes the same root and body check as BuildDocument without building anything.
bool HasDocumentFrame(XML& markup) {
    XMLElement* root = markup.GetRoot();
    if (!root || ElementName(root) != "document") return false;
    for (int i = 0; i < root->GetChildElementCount(); ++i) {
        const XMLElement* child = root->GetChildElements()[i];
        if (child && ElementName(child) == "body") return true;
    }
    return false;
}

std::unique_ptr<TDocument> BuildDocument(XML& markup, TFolvaneer* renderer) {
    XMLElement* root = markup.GetRoot();
    if (!root || ElementName(root) != "document") return nullptr;
    const XMLElement* head = nullptr;
    const XMLElement* page = nullptr;
    const XMLElement* body = nullptr;
    for (int i = 0; i < root->GetChildElementCount(); ++i) {
        const XMLElement* child = root->GetChildElements()[i];
        if (!child) continue;
        std::string name = ElementName(child);
        // When a tag repeats, the last element with that tag is used.
        if (name == "head") head = child;
        if (name == "page") page = child;
        if (name == "body") body = child;
    }
    if (!body) return nullptr;
    auto document = std::make_unique<TDocument>(renderer);
    if (head) {
        for (int i = 0; i < head->GetChildElementCount(); ++i) {
            const XMLElement* child = head->GetChildElements()[i];
            if (!child) continue;
            std::string name = ElementName(child);
            if (name == "title")
                document->title = textconv::utf8ToUtf16(ContentText(child, 0));
            else if (name == "scriptversion")
                document->scriptVersion = textconv::utf8ToUtf16(ContentText(child, 0));
            else if (name == "style")
                document->ReadStyle(child);
        }
    }
    // The template exists even without a page element, since the body's items are added to it.
    TPage* pageTemplate = document->NewPage();
    if (page) {
        // Read before the delimiters are added, so that they inherit its font settings.
        pageTemplate->ReadXML(page);
        for (int i = 0; i < page->GetChildElementCount(); ++i) {
            const XMLElement* child = page->GetChildElements()[i];
            if (!child) continue;
            std::string name = ElementName(child);
            // 15 and 16 are kTypePageBegin and kTypePageEnd; any other child of the page element
            // is ignored.
            int32_t type = name == "pagebegin" ? 15 : name == "pageend" ? 16 : 0;
            if (type == 0) continue;
            TRenderableItem* delimiter = pageTemplate->AddBlock(type);
            delimiter->ReadXML(child);
            BuildItems(child, delimiter, 1);
        }
    }
    // The body's own attributes are not read; its children become children of the template after
    // the delimiters.
    BuildItems(body, pageTemplate, 0);
    return document;
}
