// Path strings and the swap files of child elements.
#include "xml/document.h"
#include "xml/element.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>

std::string XMLElement::pathString() const {
    std::string path;
    for (const XMLElement* e = this; e->GetParent(); e = e->GetParent())
        path.insert(0, std::to_string(e->GetParent()->FindElement(e)) + "-");
    return path;
}

std::size_t XMLElement::GetPathString(char* buffer) const {
    const std::string path = pathString();
    if (buffer) std::memcpy(buffer, path.c_str(), path.size() + 1);
    return path.size();
}

std::string XMLElement::swapFileName(int index) const {
    // The path string's final '-' doubles as the separator before the index.
    return pathString() + std::to_string(index) + ".xmltmp";
}

bool XMLElement::DeleteTempFile(int index) const {
    return std::remove(swapFileName(index).c_str()) == 0;
}

int XMLElement::ReloadElement(int index) {
    if (index < 0 || index >= GetChildElementCount()) return 0;
    if (children_[index]) return 1;
    const std::string file = swapFileName(index);
    // Only a regular file can hold a swapped-out child (opening a pipe to probe would wait).
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return 0;
    XML swapped(file.c_str(), 0, nullptr, 0);
    if (swapped.ParseStatus() == 2) return 0;
    XMLElement* child = swapped.DetachRoot();
    noteAdded(child);
    child->SetParent(this);
    children_.set(index, child);
    std::remove(file.c_str());
    return 1;
}

void XMLElement::ReloadAllElements() {
    for (int i = 0; i < GetChildElementCount(); ++i)
        if (!children_[i]) ReloadElement(i);
}
