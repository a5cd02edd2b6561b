// The slots of every tween and sequence, and the timeline that moves them: loops,
// sequence items in time order, callbacks, completion and kills. Internal to the
// tween library.
//
// Slots live behind stable pointers, so a callback may make or kill tweens while the
// timeline holds a slot. A killed slot gets a new generation at once (its handles go
// inert) but is emptied and reused only once no callback can be running any more.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "tween/TweenCore.h"

namespace engine {
class Player;
}

namespace tween::detail {

class TweenPool {
public:
    // Open while callbacks may run; emptied slots are recycled when the last one closes.
    class Scope {
    public:
        Scope();
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

    // The live slot of a handle; null for an inert handle.
    static Core* Resolve(int32_t slot, uint32_t generation);
    static Core& At(int32_t slot) { return *sCores[static_cast<size_t>(slot)]; }
    // A fresh slot for a tween made on its own, timed from the player's clocks now.
    static int32_t Take(bool sequence, Kind kind);
    // Kills `core` (and what a sequence holds) without callbacks.
    static void Release(Core& core);
    // Makes room for this many slots of each kind.
    static void Reserve(int tweeners, int sequences);
    static void Clear();

    // Steps every tween made on its own to the player's clocks of this frame.
    static void StepAll(const engine::Player& player);
    // Kill with `complete`: to the end of the loop it is in, callbacks on, then killed.
    static void KillCompleted(Core& core);
    // To the end of the last loop; false for an endless or finished tween.
    static bool Complete(Core& core, bool withCallbacks);
    // Puts `child` into `sequence` at `time` (-1: at its end); false when it cannot go in.
    static bool Insert(Core& sequence, double time, Core& child);
    static bool InsertCallback(Core& sequence, double time, Callback callback);

    // Walks the tweens made on their own that are alive, in the order made.
    template <class F>
    static void ForEachRoot(F&& visit) {
        const size_t count = sRoots.size();
        for (size_t i = 0; i < count; ++i) {
            Core* c = Resolve(sRoots[i].slot, sRoots[i].generation);
            if (c && c->parent < 0) visit(*c);
        }
    }

private:
    struct RootEntry {
        int32_t slot;
        uint32_t generation;
    };

    static int32_t Grow(bool sequence);
    static void Recycle(int32_t slot);
    static void Flush();
    static void Compact();
    static bool Begin(Core& core);
    // A speed-based tween's duration from the distance of the start value read last.
    static void ResolveSpeed(Core& core);
    // Puts `item` in time order (after items of its time) and stretches the sequence to `end`.
    static void AddItem(Core& sequence, SequenceItem item, double end);
    static bool Lost(Core& core);
    static bool Run(Core& core, uint32_t generation, const Callback& callback);
    static void StepRoot(Core& core, double now, double start);
    static bool Finish(Core& core);
    static LoopPos Split(const Core& core, double t);
    static LoopPos Final(const Core& core);
    static bool IsFinal(const Core& core, const LoopPos& at);
    static bool GotoElapsed(Core& core, double elapsed, bool callbacks);
    static bool GotoPos(Core& core, LoopPos to, bool callbacks);
    static bool ApplyTweener(Core& core, const LoopPos& to, bool callbacks);
    static bool MoveSequence(Core& core, const LoopPos& to, bool callbacks);
    static bool MoveWithin(Core& core, long long loop, double to, bool callbacks);
    static bool MoveTimeline(Core& core, double to, bool callbacks);
    static bool Visit(Core& core, double previous, double at, bool forward, bool callbacks);
    static void Rewind(Core& core);
    static bool Settle(Core& core, uint32_t generation, bool final, bool callbacks);
    static double ItemEnd(const SequenceItem& item);

    static inline std::vector<std::unique_ptr<Core>> sCores;
    static inline std::vector<int32_t> sFreeTweens;
    static inline std::vector<int32_t> sFreeSequences;
    static inline std::vector<int32_t> sPending;
    static inline std::vector<RootEntry> sRoots;
    static inline int sDepth = 0;
};

}  // namespace tween::detail
