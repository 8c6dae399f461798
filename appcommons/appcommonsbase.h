// The program's identity and the questions about the running program: its directory, its version
// texts from the version resource and the names built from them.
#pragma once

#include "appcommons/version_resource.h"

#include <string>

class TMyApplicationBase {
public:
    // `resource` and `directory` are the program's own unless a test hands in others; the
    // directory ends with '/'.
    explicit TMyApplicationBase(const VersionResource* resource = &ProgramVersionResource(),
                                std::string directory = {});
    virtual ~TMyApplicationBase() = default;

    virtual std::string GetDirectory();
    virtual std::string GetHintsDirectory();
    virtual std::string GetShortName();
    virtual std::string GetFullName();
    // `key` begins with a backslash ("\FileVersion"); "" when the resource lacks it.
    virtual std::string ExtractVersionFromRes(const std::string& key);
    virtual std::string GetVersion();
    virtual std::string GetFileVersion();
    virtual std::string GetBuild();
    virtual std::string GetCopyright();
    virtual std::string GetProductName();

    // The help file named by a language text, in the program directory. Only a bare file name
    // is accepted; anything with a directory part answers "".
    std::string HelpFilePath(const std::string& fileName);

    std::string Title;
    std::string Version;
    std::string FileVersion;
    std::string Build;
    std::string VersionSuffix;
    std::string MyMail;
    std::string MyWWW;
    std::string IniFile;
    std::string DataFile;
    std::string VersionSign;
    std::string ArchiveVersionSign;
    std::string HelpFile;
    std::string Copyright;
    std::string ProductName;
    std::string Mutex;

private:
    const VersionResource* resource_;
    std::string directory_;
};

// Appends `text` and CR LF to the program directory + `fileName` ("debug.txt" when empty); a file
// that cannot be opened is passed over silently.
void SDL(const std::string& text, const std::string& fileName = {});
