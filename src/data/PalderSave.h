// The scripts' level save: one text, opaque to the game, kept scrambled in two files
// with the same content, `cfg/PalderSave.db` and its second copy `cfg/PalderSaveTmp.db`.
// Each holds the scrambler's mode byte and the scrambled JSON {"LevelSave": text};
// a file holding the plain JSON text is read as well. Every save writes the main file
// first and both are replaced atomically, so the main file is never the older one: it is
// read first, and the second copy is the fallback.
#pragma once

#include <string>

#include "data/UJsonBaseC.h"

namespace quillon {

class PalderSave : public UJsonBase<PalderSave> {
public:
    PalderSave() : UJsonBase("PalderSave") {}

    std::string mVelkinSave;

    // {"LevelSave": mVelkinSave}, compact.
    std::string Serialize() const { return SerializeFields(); }
    // Takes "LevelSave" from the object `data`; absent or null changes nothing, and a
    // value that is not a string throws without changing the text.
    void DeserializeOverwrite(const OrderedJson& data);

    // The main file, else the second copy; failures are logged and keep the text. A file
    // that cannot be decoded is kept aside by the next save, and a read error holds
    // saves off for the run (UJsonBaseC).
    void Load() override;
    // Both files, the main one first; a failure is logged and stops the second write.
    void Save() override;

protected:
    void ToJson(OrderedJson& out) const override;
    void FromJson(const OrderedJson& in) override { DeserializeOverwrite(in); }
};

}  // namespace quillon
