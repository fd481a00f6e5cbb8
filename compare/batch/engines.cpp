// The libzomi engines of one process, kept from pair to pair.
#include "engines.h"

Engines::~Engines() {
    for (Slot& slot : slots_) zomi_engine_release(slot.engine);
}

// Slots are added but not dropped, so a later smaller count leaves the higher engines in place for
// reuse.
bool Engines::prepare(int count, int threads) {
    if (static_cast<int>(slots_.size()) < count) slots_.resize(static_cast<std::size_t>(count));
    for (int s = 0; s < count; ++s) {
        Slot& slot = slots_[static_cast<std::size_t>(s)];
        if (slot.engine != nullptr && slot.threads == threads) continue;
        zomi_engine_release(slot.engine);
        // Emptied before the create call: if that fails, the slot holds no released pointer for
        // the destructor to release again, and the next prepare retries it. The key returns to 0
        // too, as a new engine holds no reference.
        slot = Slot{};
        slot.engine = zomi_engine_create(threads);
        if (slot.engine == nullptr) return false;
        slot.threads = threads;
    }
    return true;
}

zomi_status Engines::score(int slot_index, const zomi_picture& reference, const zomi_picture& coded,
                           const zomi_engine_options& options, std::uint64_t reference_key,
                           zomi_engine_result& result) {
    Slot& slot = slots_.at(static_cast<std::size_t>(slot_index));
    if (reference_key == 0) {
        // A pair without a key makes the slot forget its reference, so the next keyed call sets it
        // again.
        slot.reference_key = 0;
        return zomi_engine_score(slot.engine, &reference, &coded, &options, &result);
    }
    if (slot.reference_key != reference_key) {
        // Cleared first, so a failed set leaves the slot claiming no reference rather than the
        // previous one.
        slot.reference_key = 0;
        const zomi_status status = zomi_engine_set_reference(slot.engine, &reference);
        if (status != ZOMI_OK) return status;
        slot.reference_key = reference_key;
    }
    return zomi_engine_score_coded(slot.engine, &coded, &options, &result);
}

FrameScore frame_score(const zomi_engine_result& result) {
    FrameScore frame;
    copy_scores(result, frame);
    return frame;
}
