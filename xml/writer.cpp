// Writing an element tree back as text.
#include "xml/coder.h"
#include "xml/element.h"
#include "xml/output.h"

#include <algorithm>
#include <limits>

namespace {

constexpr std::size_t kNodeAllowance = 64;
constexpr std::size_t kSlotAllowance = 8;
// Room the coder may add beyond the text it is given.
constexpr std::size_t kCoderSlack = 100;

// Writes the not yet written nodes whose position is at most `limit`, each on a line of its own.
template <typename Node, typename Line>
void writePending(const std::vector<Node*>& nodes, std::vector<bool>& written, int limit,
                  Line writeLine) {
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        if (written[k] || nodes[k]->GetPosition() > limit) continue;
        written[k] = true;
        writeLine(*nodes[k]);
    }
}

} // namespace

void XMLElement::writeIndentation(XMLOutput& target, int depth, int mode) const {
    const std::size_t unit = static_cast<std::size_t>(std::max(indentCount_, 0));
    target.WriteText(std::string(unit * static_cast<std::size_t>(std::max(depth, 0)),
                                 indentWithBlanks_ ? ' ' : '\t'),
                     mode);
}

void XMLElement::ExportText(XMLOutput& target, XMLElement* element, int depth, bool writeChildren,
                            bool /*raw*/, int mode) {
    // The registry has no counterpart here; nothing else than text is written.
    if (!element || mode == 2) return;
    const XMLElement& e = *element;

    std::string line = "<" + e.name_;
    for (const XMLVariable* variable : e.variables_)
        line += " " + variable->name_ + "=\"" + variable->value_ + "\"";
    const bool children = writeChildren && !e.children_.empty();
    const bool inner =
        children || !e.contents_.empty() || !e.comments_.empty() || !e.cdatas_.empty();
    e.writeIndentation(target, depth, mode);
    target.WriteText(line + (inner ? ">\r\n" : "/>\r\n"), mode);
    if (!inner) return;

    std::vector<bool> commentWritten(e.comments_.size());
    std::vector<bool> contentWritten(e.contents_.size());
    std::vector<bool> cdataWritten(e.cdatas_.size());
    auto writeComment = [&](const XMLComment& c) {
        e.writeIndentation(target, depth + 1, mode);
        target.WriteText(std::string("<!--") + c.GetText() + "-->\r\n", mode);
    };
    auto writeContent = [&](const XMLContent& c) {
        e.writeIndentation(target, depth + 1, mode);
        target.WriteText(c.text_ + "\r\n", mode);
    };
    auto writeCData = [&](const XMLCData& c) {
        e.writeIndentation(target, depth + 1, mode);
        target.WriteText(std::string("<![CDATA[") + c.GetText() + "]]>\r\n", mode);
    };

    if (children) {
        for (std::size_t i = 0; i < e.children_.size(); ++i) {
            const int position = static_cast<int>(i);
            writePending(e.comments_, commentWritten, position, writeComment);
            writePending(e.contents_, contentWritten, position, writeContent);
            writePending(e.cdatas_, cdataWritten, position, writeCData);
            ExportText(target, e.children_[i], depth + 1, writeChildren, false, mode);
        }
    }
    constexpr int kAll = std::numeric_limits<int>::max();
    writePending(e.comments_, commentWritten, kAll, writeComment);
    writePending(e.cdatas_, cdataWritten, kAll, writeCData);
    writePending(e.contents_, contentWritten, kAll, writeContent);

    e.writeIndentation(target, depth, mode);
    target.WriteText("</" + e.name_ + ">\r\n", mode);
}

bool XMLElement::Export(XMLOutput& target, bool writeChildren, bool raw, int mode,
                        XMLHeader* header, XMLCoder* coder) {
    if (mode != 0 && mode != 1 && mode != 3) return false;
    // Every swapped-out element below this one comes back first, so nothing is left out.
    for (std::vector<XMLElement*> pending{this}; !pending.empty();) {
        XMLElement* element = pending.back();
        pending.pop_back();
        element->ReloadAllElements();
        for (XMLElement* child : element->children_)
            if (child) pending.push_back(child);
    }
    auto writeAll = [&](XMLOutput& out, int textMode) {
        if (header) header->Export(out, 0, textMode);
        ExportText(out, this, 0, writeChildren, raw, textMode);
        if (header) header->Export(out, 1, textMode);
    };
    if (!coder) {
        writeAll(target, mode);
        return target.Good();
    }
    if (mode == 3) return false;

    std::string text;
    XMLOutput memory(&text);
    writeAll(memory, mode);
    const std::size_t estimate = GetMemorySize() + (header ? header->GetMemorySize() : 0);
    std::string encoded(std::max(estimate, text.size()) + kCoderSlack, '\0');
    const std::size_t length =
        coder->Encode(text.data(), text.size(), encoded.data(), encoded.size());
    if (length > encoded.size()) return false;
    target.Write(std::string_view(encoded.data(), length));
    return target.Good();
}

std::size_t XMLElement::GetMemorySize() const {
    std::size_t size = 2 * name_.size() + kNodeAllowance;
    size += kSlotAllowance * (children_.capacity() + variables_.capacity() + comments_.capacity() +
                              contents_.capacity() + cdatas_.capacity());
    for (const XMLElement* child : children_)
        if (child) size += child->GetMemorySize();
    for (const XMLVariable* variable : variables_)
        size += variable->GetMemorySize();
    for (const XMLComment* comment : comments_)
        size += comment->GetMemorySize();
    for (const XMLContent* content : contents_)
        size += content->GetMemorySize();
    for (const XMLCData* cdata : cdatas_)
        size += cdata->GetMemorySize();
    return size;
}
