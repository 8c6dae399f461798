// A fresh temporary directory per test, made the current directory (swap files live there).
#pragma once

#include "xml/coder.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

class TempDirTest : public testing::Test {
protected:
    void SetUp() override {
        // The old directory is restored in TearDown before the test directory is removed, so the
        // process never stays in a deleted directory.
        previous_ = std::filesystem::current_path();
        std::string pattern = (std::filesystem::temp_directory_path() / "xmltest.XXXXXX").string();
        // mkdtemp fills in the XXXXXX in place, hence the writable data(). A failure ends SetUp
        // before the current directory changes.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        std::filesystem::current_path(dir_);
    }
    void TearDown() override {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(dir_);
    }

    // Gives an absolute name inside the test directory, for calls that need one rather than a
    // relative name.
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    static void writeFile(const std::string& file, const std::string& bytes) {
        // Binary mode writes the bytes unchanged, "\r\n" included.
        std::ofstream(file, std::ios::binary) << bytes;
    }
    static std::string readFile(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::filesystem::path dir_;

private:
    std::filesystem::path previous_;
};

// A coder that XORs every byte, and can claim more output than it was given room for.
class XorCoder : public XMLCoder {
public:
    std::size_t Encode(const char* in, std::size_t length, char* out, std::size_t size) override {
        return transform(in, length, out, size);
    }
    std::size_t Decode(const char* in, std::size_t length, char* out, std::size_t size) override {
        return transform(in, length, out, size);
    }
    bool overclaim = false;

private:
    std::size_t transform(const char* in, std::size_t length, char* out, std::size_t size) {
        // Only as many bytes as both the input and the room allow are written.
        const std::size_t n = std::min(length, size);
        for (std::size_t i = 0; i < n; ++i)
            out[i] = static_cast<char>(in[i] ^ 0x5A);
        // With overclaim set, the answer is one more than the room given, so a caller's handling
        // of such an answer can be tested.
        return overclaim ? size + 1 : n;
    }
};
