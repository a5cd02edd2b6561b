// The scripts' level save: one text, opaque to the game, kept scrambled in two files
// with the same content, `cfg/PalderSave.db` and its second copy `cfg/PalderSaveTmp.db`.
// Each holds the scrambler's mode byte and the scrambled JSON {"LevelSave": text};
// a file holding the plain JSON text is read as well. The second copy is read first.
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

    // The second copy, else the main file; failures are logged and keep the text.
    void Load() override;
    // Both files, the main one first; a failure is logged and stops the second write.
    void Save() override;

protected:
    void ToJson(OrderedJson& out) const override;
    void FromJson(const OrderedJson& in) override { DeserializeOverwrite(in); }
};

}  // namespace quillon
