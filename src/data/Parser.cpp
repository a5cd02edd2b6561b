/*
 * Compacts escaped line feeds in place; writing never overtakes reading, so the four units a\nb
 * become three.
 */
#include "data/Parser.h"

namespace quillon::Zuzud::Sheet {

int Parser::MakeNewline(char16_t* p, int c) {
    int w = 0;
    for (int r = 0; r < c; ++r) {
        if (p[r] == u'\\' && r + 1 < c && p[r + 1] == u'n') {
            p[w++] = u'\n';
            ++r;
        } else {
            p[w++] = p[r];
        }
    }
    return w;
}

}  // namespace quillon::Zuzud::Sheet
