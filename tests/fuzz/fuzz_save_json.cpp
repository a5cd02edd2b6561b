// Reads arbitrary bytes as a level-save file, as they stand (plain JSON or a mode byte
// and scrambled text) and once more scrambled by the save writer: the reader must give
// an object, another JSON value or none, and a plain JSON object must read back the
// same through the scrambled form.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "FuzzFolder.h"
#include "content/Encrypt.h"
#include "data/LocalSave.h"
#include "data/PalderSave.h"

namespace {

const std::string& TempFile() {
    static const std::string path = fuzzfolder::File("save.db");
    return path;
}

std::optional<quillon::OrderedJson> ReadBack(const std::string& bytes) {
    std::ofstream(TempFile(), std::ios::binary | std::ios::trunc) << bytes;
    return quillon::LocalSave::ReadJson(TempFile());
}

// What loading does with a file's JSON: take the text, or refuse a value of another kind.
void Apply(const std::optional<quillon::OrderedJson>& data) {
    if (!data || !data->is_object()) return;
    quillon::PalderSave save;
    try {
        save.DeserializeOverwrite(*data);
    } catch (const nlohmann::json::exception&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::optional<quillon::OrderedJson> plain = ReadBack(bytes);
    Apply(plain);

    std::vector<uint8_t> scrambled;
    const uint8_t mode = quillon::Encrypt::EncryptString(bytes, scrambled);
    if (mode > quillon::Encrypt::cMaxModeByte) __builtin_trap();
    const std::optional<quillon::OrderedJson> unscrambled =
        ReadBack(std::string(1, static_cast<char>(mode)) + std::string(scrambled.begin(), scrambled.end()));
    Apply(unscrambled);
    if (plain && plain->is_object() && !bytes.empty() && unscrambled != plain) __builtin_trap();
    std::remove(TempFile().c_str());
    return 0;
}
