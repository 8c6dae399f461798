// Blowfish in electronic-codebook mode under one process-wide key, with zero padding to whole
// blocks. Each 8-byte block is two 32-bit halves read and written little-endian.
#pragma once

#include "platform/export.h"

#include <array>
#include <cstdint>

class CBlowfishCipher {
public:
    // The standard key schedule over the first 72 key bytes at most; a length below 1 (or no
    // key) leaves the cipher as it was.
    void SetKey(const uint8_t* key, int32_t keyBytes);
    bool HasKey() const { return hasKey_; }

    void EncryptBlock(uint32_t& left, uint32_t& right) const;
    void DecryptBlock(uint32_t& left, uint32_t& right) const;

    // Encrypts size bytes, zero-padded to whole blocks, into output (which must hold the padded
    // size; it may be the input itself). Answers the padded size; 0 and nothing written without
    // a key, without buffers or when the padded size does not fit 32 bits.
    uint32_t Encode(const uint8_t* input, uint8_t* output, uint32_t size) const;
    // Decrypts every block that begins before size, whole: both buffers must hold size rounded
    // up to whole blocks (it may be the input itself). No padding is removed. Nothing happens
    // without a key or buffers.
    void Decode(const uint8_t* input, uint8_t* output, uint32_t size) const;

private:
    uint32_t F(uint32_t x) const;

    std::array<uint32_t, 18> p_{};
    std::array<std::array<uint32_t, 256>, 4> s_{};
    bool hasKey_ = false;
};

// The library's one cipher.
CBlowfishCipher& BlowfishCipher();

LETTORA_EXPORT void STDCALL Folvane_SetKey(const void* lpKey, int32_t nKeyBytes);
LETTORA_EXPORT uint32_t STDCALL Folvane_Encode(const void* lpInput, void* lpOutput,
                                               uint32_t dwSize);
LETTORA_EXPORT void STDCALL Folvane_Decode(const void* lpInput, void* lpOutput, uint32_t dwSize);
