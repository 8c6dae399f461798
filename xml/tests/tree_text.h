// A compact text of a parsed tree for table-driven tests: name, [attribute=value] in stored form,
// {position:content}, <!position:comment>, <[position:cdata]> and (children) with control
// characters shown as \r \n \t.
#pragma once

#include "xml/parser.h"
#include "xml/xml.h"

#include <memory>

#include <string>

// Escapes only CR, LF and tab, so whitespace can be written visibly in expected strings. Every
// other byte, multi-byte UTF-8 included, passes through.
inline std::string visible(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else
            out += c;
    }
    return out;
}

// Picks name or value by the flag and reads it raw, using the two-call pattern. The zero written
// after the text lands on the string's terminator.
inline std::string stored(const XMLVariable& v, bool name) {
    std::string text((name ? v.GetName(nullptr, true) : v.GetValue(nullptr, true)), '\0');
    name ? v.GetName(text.data(), true) : v.GetValue(text.data(), true);
    return text;
}

// Renders recursively in a fixed order: attributes, contents, comments, CDATA, then children. The
// order between kinds is therefore lost, and only the printed positions show how nodes interleave.
// Contents go through visible; comment and CDATA texts are used as returned.
inline std::string treeText(const XMLElement& e) {
    std::string name(e.GetElementName(nullptr, true), '\0');
    e.GetElementName(name.data(), true);
    std::string out = name;
    for (int i = 0; i < e.GetVariableCount(); ++i)
        out += '[' + stored(*e.GetVariables()[i], true) + "=" +
               stored(*e.GetVariables()[i], false) + "]";
    for (int i = 0; i < e.GetContentCount(); ++i) {
        const XMLContent& c = *e.GetContents()[i];
        std::string text(c.GetValue(nullptr, true), '\0');
        c.GetValue(text.data(), true);
        out += '{' + std::to_string(c.GetPosition()) + ":" + visible(text) + "}";
    }
    for (int i = 0; i < e.GetCommentCount(); ++i)
        out += "<!" + std::to_string(e.GetComments()[i]->GetPosition()) + ":" +
               e.GetComments()[i]->GetText() + ">";
    for (int i = 0; i < e.GetCDataCount(); ++i)
        out += "<[" + std::to_string(e.GetCDatas()[i]->GetPosition()) + ":" +
               e.GetCDatas()[i]->GetText() + "]>";
    if (e.GetChildElementCount() > 0) {
        out += "(";
        for (int i = 0; i < e.GetChildElementCount(); ++i) {
            if (i) out += ",";
            // A null child slot, as left by AddElement(nullptr), prints as "-" instead of being
            // dereferenced.
            out += e.GetChildElements()[i] ? treeText(*e.GetChildElements()[i]) : "-";
        }
        out += ")";
    }
    return out;
}

// What the element parser makes of a text: status, tree and the comments outside the root.
struct ParsedText {
    int status = 0;
    std::string tree;
    std::string outer;
    // Defaulted equality lets table cases compare status, tree and outer comments in one check.
    bool operator==(const ParsedText&) const = default;
};

// Runs the element parser alone from offset 0. An empty header collects the comments outside the
// root, the parser sets the status, and a null root prints as "none".
inline ParsedText parseText(const std::string& text, xml::EndTagSearch search) {
    XMLHeader header("");
    ParsedText parsed;
    std::unique_ptr<XMLElement> root = xml::parseElements(text, 0, header, parsed.status, search);
    parsed.tree = root ? treeText(*root) : "none";
    for (int i = 0; i < header.GetCommentCount(); ++i)
        parsed.outer += std::to_string(header.GetComments()[i]->GetPosition()) + ":" +
                        header.GetComments()[i]->GetText() + ";";
    return parsed;
}
