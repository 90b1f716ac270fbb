// Fuzz target: a text's sentence-offset file ("<code>.CIX"). The input is the
// file. For every sentence number from -1 to past the end (at most 400 of
// them) the lookup on the open file and on the bytes in memory agree and
// answer an offset of the file's range, "beyond" or "replaced"; the backward
// lookup lands on a sentence at or before the one asked whose own lookup
// gives the same offset (or on sentence 1 at offset 0). The offsets read
// (with every replaced one as 0) made into a file again read back the same.
#include "fuzz_support.h"

#include "corpus/cix_file.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kMaxSentences = 400;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Setup();
    const std::string path = fuzz::WriteFile("text.CIX", std::span<const std::uint8_t>(data, size));
    std::FILE* file = std::fopen(path.c_str(), "rb");
    FUZZ_CHECK(file != nullptr);
    std::vector<long> offsets;
    bool counting = true;
    for (int n = -1; n <= kMaxSentences; ++n) {
        const std::int32_t offset = LookupCixOffset(file, n);
        FUZZ_CHECK(offset == LookupCixOffsetInBytes(data, size, n));
        FUZZ_CHECK(offset == CixBeyondCount || offset == CixReplaced ||
                   (offset >= 0 && offset <= CixMaxOffset));
        if (n < 1)
            FUZZ_CHECK(offset == CixBeyondCount);
        else if (offset == CixBeyondCount)
            counting = false;
        else if (counting)
            offsets.push_back(offset == CixReplaced ? 0 : offset);

        int k = n;
        const std::int32_t back = LookupCixOffsetBackward(file, k);
        if (back == CixBeyondCount)
            continue;
        FUZZ_CHECK(k <= std::max(n, 1) && k >= 1 && back >= 0);
        if (!(k == 1 && back == 0))
            FUZZ_CHECK(LookupCixOffset(file, k) == back);
    }
    std::fclose(file);

    std::string text;
    FUZZ_CHECK(MakeCixText(offsets, text));
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t i = 0; i < offsets.size(); ++i)
        FUZZ_CHECK(LookupCixOffsetInBytes(bytes, text.size(), static_cast<int>(i + 1)) == offsets[i]);
    FUZZ_CHECK(LookupCixOffsetInBytes(bytes, text.size(), static_cast<int>(offsets.size() + 1)) ==
               CixBeyondCount);
    return 0;
}
