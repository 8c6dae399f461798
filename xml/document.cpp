#include "xml/document.h"

#include "xml/coder.h"
#include "xml/output.h"
#include "xml/parser.h"
#include "xml/utf.h"

#include "platform/regular_file.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

namespace {

constexpr const char* kDefaultDeclaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
// Room a decoding coder may use beyond the file's length.
constexpr std::size_t kDecodeSlack = 32;

// The declaration is taken only where it can be one: at the start, behind an optional
// byte-order mark and white space. Answers the position behind its "?>", or npos.
std::size_t declarationEnd(std::string_view text) {
    std::size_t at = text.starts_with(kUtf8Bom) ? kUtf8Bom.size() : 0;
    at = text.find_first_not_of(" \t\r\n", at);
    if (at == std::string_view::npos || !text.substr(at).starts_with("<?"))
        return std::string_view::npos;
    const std::size_t close = text.find("?>", at);
    return close == std::string_view::npos ? close : close + 2;
}

// At most the length the file has when opened is read; a file that shrank meanwhile gives what
// it still held, a failed read nothing.
std::optional<std::string> readRegularFile(const char* path) {
    platform::RegularFile file(path);
    if (!file.isOpen()) return std::nullopt;
    std::string text;
    text.reserve(file.size());
    if (!file.read(text, file.size())) return std::nullopt;
    return text;
}

} // namespace

std::optional<std::string> XMLReadFile(const char* path, XMLCoder* coder) {
    if (!path) return std::nullopt;
    std::optional<std::string> read = readRegularFile(path);
    if (!read) return std::nullopt;
    std::string bytes = std::move(*read);

    if (coder) {
        std::string decoded(bytes.size() + kDecodeSlack, '\0');
        const std::size_t length =
            coder->Decode(bytes.data(), bytes.size(), decoded.data(), decoded.size());
        decoded.resize(std::min(length, decoded.size()));
        bytes = std::move(decoded);
    }
    if (bytes.compare(0, kUtf16LeBom.size(), kUtf16LeBom) == 0) return xml::utf16leToUtf8(bytes);
    return bytes;
}

XML::XML(const char* source, int mode, XMLCoder* coder, int /*reserved*/) {
    Load(source, mode, coder);
}

XML::~XML() {
    Clear();
}

void XML::makeDefaults() {
    header_ = new XMLHeader(kDefaultDeclaration);
    root_ = new XMLElement(nullptr, "root", 0);
}

int XML::Load(const char* source, int mode, XMLCoder* coder) {
    Clear();
    status_ = kParsed;

    // The text ends at its first zero byte, as a C string would. Text in memory is parsed where
    // it stands: every node copies what it keeps.
    std::string fileText;
    std::string_view view;
    if (mode == 0) {
        fileName_ = source ? source : "";
        std::optional<std::string> bytes = XMLReadFile(source, coder);
        if (!bytes) {
            makeDefaults();
            return 1;
        }
        fileText = std::move(*bytes);
        view = fileText.c_str();
    } else if (mode == 1) {
        if (!source || !*source) {
            makeDefaults();
            return 1;
        }
        view = source;
    } else {
        // No such source kind: nothing was read, so defaults stand for everything.
        status_ = kDefaultsMade;
        makeDefaults();
        return 1;
    }
    std::size_t start = declarationEnd(view);
    if (start != std::string_view::npos) {
        header_ = new XMLHeader(std::string(view.substr(0, start)).c_str());
    } else {
        status_ = kDefaultsMade;
        fileName_.clear();
        header_ = new XMLHeader((std::string(kUtf8Bom) + kDefaultDeclaration).c_str());
        start = 0;
    }
    if (coder) fileName_.clear();

    std::unique_ptr<XMLElement> root = xml::parseElements(view, start, *header_, status_);
    if (!root) {
        // Without any element the document still gets its default root.
        if (status_ == kParsed) status_ = kDefaultsMade;
        fileName_.clear();
        root = std::make_unique<XMLElement>(nullptr, "<root>", 0);
    }
    root_ = root.release();
    return 1;
}

void XML::Clear() {
    if (saveOnClear_) Save(nullptr, true, 0, nullptr, false);
    delete root_;
    root_ = nullptr;
    delete header_;
    header_ = nullptr;
    fileName_.clear();
}

XMLElement* XML::DetachRoot() {
    XMLElement* root = root_;
    root_ = new XMLElement(nullptr, "<root/>", 0);
    return root;
}

bool XML::CheckIntegrity() const {
    // A cleared header has lost its declaration.
    if (!header_ || !*header_->GetDeclaration() || !root_) return false;
    for (int i = 0; i < header_->GetCommentCount(); ++i) {
        const XMLComment* comment = header_->GetComments()[i];
        if (!comment || comment->GetParent()) return false;
    }
    // Iterative, so that hand-built trees of any depth are checked without recursion.
    std::vector<XMLElement*> pending{root_};
    while (!pending.empty()) {
        XMLElement* element = pending.back();
        pending.pop_back();
        for (int i = 0; i < element->GetVariableCount(); ++i) {
            const XMLVariable* variable = element->GetVariables()[i];
            if (!variable || variable->GetOwnerElement() != element) return false;
        }
        for (int i = 0; i < element->GetCommentCount(); ++i) {
            const XMLComment* comment = element->GetComments()[i];
            if (!comment || comment->GetParent() != element) return false;
        }
        for (int i = 0; i < element->GetContentCount(); ++i) {
            const XMLContent* content = element->GetContents()[i];
            if (!content || content->GetParent() != element) return false;
        }
        for (int i = 0; i < element->GetCDataCount(); ++i) {
            const XMLCData* cdata = element->GetCDatas()[i];
            if (!cdata || cdata->GetParent() != element) return false;
        }
        for (int i = 0; i < element->GetChildElementCount(); ++i) {
            XMLElement* child = element->GetChildElements()[i];
            if (!child || child->GetParent() != element) return false;
            pending.push_back(child);
        }
    }
    return true;
}

int XML::Save(XMLSaveTarget target, bool writeChildren, int mode, XMLCoder* coder, bool raw) {
    if (!root_ || !header_) return 0;
    if (mode == 1) {
        if (!target.memory()) return 0;
        target.memory()->clear();
        XMLOutput output(target.memory());
        return ExportTo(output, writeChildren, mode, header_, coder, raw) ? 1 : 0;
    }
    if (mode != 0 && mode != 3) return 0;
    const std::string path = target.path() ? target.path() : fileName_;
    if (path.empty()) return 0;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return 0;
    XMLOutput output(file);
    if (mode == 3) {
        output.Write("\xFF\xFE");
        header_->SetEncoding("UTF-16");
    } else {
        header_->SetEncoding("UTF-8");
    }
    bool written = ExportTo(output, writeChildren, mode, header_, coder, raw);
    written = std::fclose(file) == 0 && written;
    return written ? 1 : 0;
}

bool XML::ExportTo(XMLOutput& target, bool writeChildren, int mode, XMLHeader* header,
                   XMLCoder* coder, bool raw) {
    return root_ && root_->Export(target, writeChildren, raw, mode, header, coder);
}
