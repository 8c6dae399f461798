// A document: its header (declaration and outer comments) and its root element, parsed from a
// file or from text in memory by a lenient single-pass parser.
#pragma once

#include "xml/element.h"
#include "xml/nodes.h"

#include <optional>
#include <string>

class XMLCoder;
class XMLOutput;

// The file's bytes, or nothing when it cannot be opened or read or is not a regular file (a
// device, a pipe or a directory). At most the length the file has when opened is read. With a coder
// the bytes go through its Decode. A file starting with FF FE is UTF-16LE and comes back as UTF-8
// (up to its first zero character, the byte-order mark becoming EF BB BF).
std::optional<std::string> XMLReadFile(const char* path, XMLCoder* coder);

// Where XML::Save writes: a file path (modes 0 and 3) or a memory buffer (mode 1); none picks
// the document's own file name for the file modes.
class XMLSaveTarget {
public:
    XMLSaveTarget() = default;
    XMLSaveTarget(std::nullptr_t) {}
    XMLSaveTarget(const char* path) : path_(path) {}
    XMLSaveTarget(std::string* memory) : memory_(memory) {}

    const char* path() const { return path_; }
    std::string* memory() const { return memory_; }

private:
    const char* path_ = nullptr;
    std::string* memory_ = nullptr;
};

class XML {
public:
    // Parse status values.
    static constexpr int kParsed = 0;
    static constexpr int kDefaultsMade = 1; // declaration or root element missing
    static constexpr int kUnterminated = 2; // an element without end tag, or nesting too deep
    // Elements nested deeper than this make the parse fail.
    static constexpr int kMaxDepth = 1000;

    // Mode 0: `source` is a file path; mode 1: `source` is the document text. See Load.
    explicit XML(const char* source = nullptr, int mode = 1, XMLCoder* coder = nullptr,
                 int reserved = 0);
    ~XML();
    XML(const XML&) = delete;
    XML& operator=(const XML&) = delete;

    // Replaces the document by the parsed source. A missing file or an empty text gives the
    // default declaration and an element "root" with status 0; a text without declaration or
    // without element gets defaults for what is missing and status 1; an element without end
    // tag (or nesting deeper than kMaxDepth) gives status 2 and a partial tree. Returns 1.
    int Load(const char* source, int mode, XMLCoder* coder);
    int ParseStatus() const { return status_; }
    // True when the header has its declaration and the whole tree is consistent: every node
    // present (no empty child slot) and owned by the element that holds it.
    bool CheckIntegrity() const;

    XMLElement* GetRoot() { return root_; }
    XMLHeader* GetHeader() { return header_; }
    // Hands the root to the caller and installs a new element built from "<root/>".
    XMLElement* DetachRoot();

    // When set, Clear (and so the destructor) first saves the document to its file.
    void SetSaveOnClear(bool save) { saveOnClear_ = save ? 1 : 0; }
    // Saves, then frees root, header and file name.
    void Clear();

    // Mode 0: UTF-8 file; 1: into the memory target; 2: nothing; 3: UTF-16LE file. File modes
    // set the header's encoding. Returns 1 when written; 0 for mode 2, without target, or when
    // the file cannot be created or written.
    int Save(XMLSaveTarget target, bool writeChildren, int mode, XMLCoder* coder, bool raw);
    // Writes the root element with the header's parts around it (XMLElement::Export).
    bool ExportTo(XMLOutput& target, bool writeChildren, int mode, XMLHeader* header,
                  XMLCoder* coder, bool raw);

private:
    void makeDefaults();

    int status_ = kParsed;
    std::string fileName_;
    XMLHeader* header_ = nullptr;
    XMLElement* root_ = nullptr;
    int saveOnClear_ = 0;
};
