/*
 * Runs the shared scan with a parser's virtual cell and row operations as receiver, and folds
 * backslash-n pairs in place.
 */
#include "data/LuaToMBParser.h"

namespace quillon {
namespace {

struct Events {
    LuaToMB::Parser& parser;
    void Text(uint8_t* p, uint8_t* e) { parser.AppendText(p, e); }
    void Line() { parser.AppendLine(); }
};

}  // namespace

bool LuaToMB::Parser::Parse(uint8_t* pos, uint8_t* end) {
    Events events{*this};
    if (pos && end > pos) {
        Scan(events, pos, end);
    } else {
        events.Line();
    }
    return true;
}

int LuaToMB::Parser::MakeNewline(uint8_t* p, int c) {
    int w = 0;
    // `w` never passes `r`, so no unread byte is overwritten; a backslash as the last byte stays.
    for (int r = 0; r < c; ++r) {
        if (p[r] == '\\' && r + 1 < c && p[r + 1] == 'n') {
            p[w++] = '\n';
            ++r;
        } else {
            p[w++] = p[r];
        }
    }
    return w;
}

}  // namespace quillon
