#include "appcommons/appcommonsbase.h"

#include "platform/kernel.h"

#include <cstdio>
#include <fstream>

TMyApplicationBase::TMyApplicationBase(const VersionResource* resource, std::string directory)
    : resource_(resource), directory_(std::move(directory)) {}

std::string TMyApplicationBase::GetDirectory() {
    std::string directory = directory_.empty() ? platform::programDirectory() : directory_;
    // Adds the slash only when it is missing, so "/opt/app" and "/opt/app/" both give "/opt/app/";
    // an empty directory becomes "/".
    if (directory.empty() || directory.back() != '/') directory += '/';
    return directory;
}

std::string TMyApplicationBase::GetHintsDirectory() {
    return GetDirectory() + "Hints/";
}

std::string TMyApplicationBase::GetShortName() {
    return Title + " " + GetVersion() + VersionSuffix;
}

std::string TMyApplicationBase::GetFullName() {
    return Title + " " + GetVersion() + " build " + GetBuild() + VersionSuffix;
}

std::string TMyApplicationBase::ExtractVersionFromRes(const std::string& key) {
    if (resource_ == nullptr || resource_->translations.empty()) return {};
    const uint32_t translation = resource_->translations.front();
    char table[9];
    // Writes the low word, then the high word, as four hex digits each: translation 0x04B00409
    // gives "040904B0". The buffer holds the eight digits and the NUL.
    std::snprintf(table, sizeof table, "%04X%04X", translation & 0xFFFF, translation >> 16);
    return VerQueryValue(*resource_, std::string("\\StringFileInfo\\") + table + key);
}

std::string TMyApplicationBase::GetVersion() {
    return !Version.empty() ? Version : ExtractVersionFromRes("\\ProductVersion");
}

std::string TMyApplicationBase::GetFileVersion() {
    return !FileVersion.empty() ? FileVersion : ExtractVersionFromRes("\\FileVersion");
}

std::string TMyApplicationBase::GetBuild() {
    if (!Build.empty()) return Build;
    const std::string fileVersion = ExtractVersionFromRes("\\FileVersion");
    const size_t dot = fileVersion.rfind('.');
    // The build is what follows the last dot: "3.4.0.1234" gives "1234". A text without a dot is
    // returned whole, and an empty one stays empty.
    return dot == std::string::npos ? fileVersion : fileVersion.substr(dot + 1);
}

std::string TMyApplicationBase::GetCopyright() {
    return !Copyright.empty() ? Copyright : ExtractVersionFromRes("\\LegalCopyright");
}

std::string TMyApplicationBase::GetProductName() {
    return !ProductName.empty() ? ProductName : ExtractVersionFromRes("\\ProductName");
}

std::string TMyApplicationBase::HelpFilePath(const std::string& fileName) {
    if (fileName.empty() || fileName == "." || fileName == ".." ||
        fileName.find('/') != std::string::npos || fileName.find('\\') != std::string::npos ||
        fileName.find('\0') != std::string::npos)
        return {};
    return GetDirectory() + fileName;
}

void SDL(const std::string& text, const std::string& fileName) {
    const std::string path =
        platform::programDirectory() + (fileName.empty() ? "debug.txt" : fileName);
    // Binary mode keeps "\r\n" as written, and append mode adds each line at the end. The file
    // closes when `log` goes out of scope, so every call stands on its own.
    std::ofstream log(path, std::ios::binary | std::ios::app);
    if (!log) return;
    log << text << "\r\n";
}
