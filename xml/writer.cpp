// Writing an element tree back as text.
#include "xml/coder.h"
#include "xml/element.h"
#include "xml/output.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t kNodeAllowance = 64;
constexpr std::size_t kSlotAllowance = 8;
// Room the coder may add beyond the text it is given.
constexpr std::size_t kCoderSlack = 100;

// The nodes of one kind grouped by the child before which they are written: a node goes before
// the first child whose index is at least its position, behind the last child when there is
// none (group `childCount`); each group keeps the nodes' order. The groups are asked for in
// order. Parsed nodes stand in position order, so the groups follow one another in the array;
// otherwise one counting pass sorts them. Either way an element's writing costs the number of
// its nodes, whatever their positions.
template <typename Node> class PositionGroups {
public:
    PositionGroups(const xml::NodeList<Node>& nodes, std::size_t childCount)
        : nodes_(nodes), childCount_(childCount) {
        for (std::size_t k = 1; k < nodes.size(); ++k)
            if (group(nodes[k]) < group(nodes[k - 1])) {
                sort();
                break;
            }
    }

    template <typename Write> void forEach(std::size_t group, Write write) {
        if (first_.empty()) {
            for (; next_ < nodes_.size() && this->group(nodes_[next_]) == group; ++next_)
                write(*nodes_[next_]);
            return;
        }
        for (std::size_t i = first_[group]; i < first_[group + 1]; ++i)
            write(*nodes_[order_[i]]);
    }

private:
    std::size_t group(const Node* node) const {
        const int position = node->GetPosition();
        return position <= 0 ? 0 : std::min(static_cast<std::size_t>(position), childCount_);
    }

    void sort() {
        first_.assign(childCount_ + 2, 0);
        for (const Node* node : nodes_)
            ++first_[group(node) + 1];
        for (std::size_t g = 1; g < first_.size(); ++g)
            first_[g] += first_[g - 1];
        order_.resize(nodes_.size());
        std::vector<std::size_t> fill(first_.begin(), first_.end() - 1);
        for (std::size_t k = 0; k < nodes_.size(); ++k)
            order_[fill[group(nodes_[k])]++] = k;
    }

    const xml::NodeList<Node>& nodes_;
    const std::size_t childCount_;
    std::size_t next_ = 0;           // in position order: the first node not yet written
    std::vector<std::size_t> first_; // otherwise: where each group starts in `order_`
    std::vector<std::size_t> order_;
};

} // namespace

void XMLElement::appendIndentation(std::string& line, int depth) const {
    const Rare& settings = rareOrNone();
    const std::size_t unit = static_cast<std::size_t>(std::max(settings.indentCount, 0));
    line.append(unit * static_cast<std::size_t>(std::max(depth, 0)),
                settings.indentWithBlanks ? ' ' : '\t');
}

void XMLElement::ExportText(XMLOutput& target, XMLElement* element, int depth, bool writeChildren,
                            bool /*raw*/, int mode) {
    // The registry has no counterpart here; nothing else than text is written.
    if (!element || mode == 2) return;
    std::string line;
    writeText(target, *element, depth, writeChildren, mode, line);
}

// Every line is built in `line`, one buffer for the whole tree, and written at once.
void XMLElement::writeText(XMLOutput& target, const XMLElement& e, int depth, bool writeChildren,
                           int mode, std::string& line) {
    line.clear();
    e.appendIndentation(line, depth);
    line.append("<").append(e.name_);
    for (const XMLVariable* variable : e.variables_)
        line.append(" ")
            .append(variable->name())
            .append("=\"")
            .append(variable->value())
            .append("\"");
    const bool children = writeChildren && !e.children_.empty();
    const Rare& rare = e.rareOrNone();
    const bool inner =
        children || !e.contents_.empty() || !rare.comments.empty() || !rare.cdatas.empty();
    line.append(inner ? ">\r\n" : "/>\r\n");
    target.WriteText(line, mode);
    if (!inner) return;

    const auto writeLine = [&](std::string_view open, std::string_view text,
                               std::string_view close) {
        line.clear();
        e.appendIndentation(line, depth + 1);
        line.append(open).append(text).append(close);
        target.WriteText(line, mode);
    };
    const auto writeComment = [&](const XMLComment& c) {
        writeLine("<!--", c.GetText(), "-->\r\n");
    };
    const auto writeContent = [&](const XMLContent& c) { writeLine({}, c.text(), "\r\n"); };
    const auto writeCData = [&](const XMLCData& c) {
        writeLine("<![CDATA[", c.GetText(), "]]>\r\n");
    };

    const std::size_t childCount = children ? e.children_.size() : 0;
    PositionGroups<XMLComment> comments(rare.comments, childCount);
    PositionGroups<XMLContent> contents(e.contents_, childCount);
    PositionGroups<XMLCData> cdatas(rare.cdatas, childCount);
    for (std::size_t i = 0; i < childCount; ++i) {
        comments.forEach(i, writeComment);
        contents.forEach(i, writeContent);
        cdatas.forEach(i, writeCData);
        if (e.children_[i])
            writeText(target, *e.children_[i], depth + 1, writeChildren, mode, line);
    }
    comments.forEach(childCount, writeComment);
    cdatas.forEach(childCount, writeCData);
    contents.forEach(childCount, writeContent);

    line.clear();
    e.appendIndentation(line, depth);
    line.append("</").append(e.name_).append(">\r\n");
    target.WriteText(line, mode);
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
    const Rare& rare = rareOrNone();
    size +=
        kSlotAllowance * (children_.capacity() + variables_.capacity() + rare.comments.capacity() +
                          contents_.capacity() + rare.cdatas.capacity());
    for (const XMLElement* child : children_)
        if (child) size += child->GetMemorySize();
    for (const XMLVariable* variable : variables_)
        size += variable->GetMemorySize();
    for (const XMLComment* comment : rare.comments)
        size += comment->GetMemorySize();
    for (const XMLContent* content : contents_)
        size += content->GetMemorySize();
    for (const XMLCData* cdata : rare.cdatas)
        size += cdata->GetMemorySize();
    return size;
}
