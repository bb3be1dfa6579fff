#pragma once
// Loads the Aztec generator by absolute path, beside the module that holds this
// code unless a path is set, and hands its matrices to the caller.
#include <cstdint>
#include <string>

#include "AztecGenApi.h"

struct AztecMatrix {
    const uint8_t* data = nullptr;
    uint64_t width = 0;
    uint64_t height = 0;
    ag_matrix* handle = nullptr;
};

class AztecGenerator {
public:
    AztecGenerator() = default;
    ~AztecGenerator();
    AztecGenerator(const AztecGenerator&) = delete;
    AztecGenerator& operator=(const AztecGenerator&) = delete;

    // False when the library or one of its two calls is missing.
    bool Load();
    // False when the generator reports a failure or delivers no usable matrix.
    bool Generate(const std::string& bytes, uint8_t level, uint8_t size, AztecMatrix& out);
    void Release(AztecMatrix& m);

    // An absolute path to load instead of the default; empty restores the default.
    static void SetLibraryPath(const std::string& path);
    static std::string LibraryPath();

private:
    void* m_lib = nullptr;
    ag_generate_fn m_generate = nullptr;
    ag_release_matrix_fn m_release = nullptr;
};

// Where a barcode's one message (the generator's load failure) goes; none by default.
using BarcodeMessageSink = void (*)(const std::u16string& text, const std::u16string& caption);
void SetBarcodeMessageSink(BarcodeMessageSink sink);
void ShowBarcodeMessage(const std::u16string& text, const std::u16string& caption);
