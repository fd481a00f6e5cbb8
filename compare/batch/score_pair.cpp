#include "score_pair.h"

#include <vector>

#include "messages.h"
#include "report/map_files.h"

const InputFile* ReferenceCache::get(const std::string& path, const ReadSettings& settings, std::string& error) {
    if (file_ == nullptr || path != path_) {
        file_ = std::make_unique<InputFile>();
        path_ = path;
        error_ = file_->load(path, settings);
    }
    error = error_;
    return error_.empty() ? file_.get() : nullptr;
}

namespace {

// Scores one pair of Cb or Cr planes into `plane` by the grey planes' pipeline, without maps;
// false when libzomi fails, with its status in `status`.
bool score_chroma_plane(const std::uint8_t* reference, const std::uint8_t* coded, int width, int height,
                        int block_size, PlaneScore& plane, zomi_status& status) {
    zomi_options settings = zomi_default_options();
    settings.block_size = block_size;
    const zomi_picture reference_picture{reference, width, height, 0};
    const zomi_picture coded_picture{coded, width, height, 0};
    zomi_result scored{};
    status = zomi_score(&reference_picture, &coded_picture, &settings, &scored);
    if (status != ZOMI_OK) return false;
    for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k) {
        plane.factors[k] = scored.factors[k];
        plane.weighted[k] = scored.weighted[k];
    }
    plane.score = scored.score;
    plane.out_of_range = scored.out_of_range;
    return true;
}

// A picture's Cb or Cr plane: its own, or for a grey picture the plane of 128 every grey
// pixel has (R = G = B gives no colour difference).
const std::uint8_t* chroma_plane(const Decoded& picture, int c, std::vector<std::uint8_t>& neutral) {
    const std::vector<std::uint8_t>& own = c == 0 ? picture.cb : picture.cr;
    if (!own.empty()) return own.data();
    neutral.assign(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height), 128);
    return neutral.data();
}

}  // namespace

PairResult score_pair(const PicturePair& pair, std::size_t index, std::size_t pair_count, const Options& options,
                      ReferenceCache& cache) {
    PairResult result;
    result.reference = pair.reference;
    result.coded = pair.coded;
    result.block_size = options.block_size;

    const InputFile* reference = cache.get(pair.reference, options.read, result.error);
    if (reference == nullptr) return result;
    InputFile coded_file;
    result.error = coded_file.load(pair.coded, options.read);
    if (!result.error.empty()) return result;
    const Decoded& ref = reference->decoded();
    const Decoded& coded = coded_file.decoded();
    if (ref.width != coded.width || ref.height != coded.height) {
        result.error = format_message(compare_msg::size_mismatch, pair.reference.c_str(), ref.width, ref.height,
                                      pair.coded.c_str(), coded.width, coded.height);
        return result;
    }
    if (ref.frames.size() != coded.frames.size()) {
        result.error = format_message(compare_msg::frame_mismatch, pair.reference.c_str(),
                                      static_cast<long long>(ref.frames.size()), pair.coded.c_str(),
                                      static_cast<long long>(coded.frames.size()));
        return result;
    }
    result.notes = ref.notes;
    result.notes.insert(result.notes.end(), coded.notes.begin(), coded.notes.end());
    result.width = ref.width;
    result.height = ref.height;
    result.sequence = ref.sequence || coded.sequence;
    result.colour = ref.colour || coded.colour;
    result.chroma = options.read.chroma && result.colour && !result.sequence;
    result.jpeg_y = ref.jpeg_y || coded.jpeg_y;
    if (result.colour && !result.chroma)
        result.notes.push_back(format_message(compare_msg::chroma_not_scored, pair.coded.c_str(), pair.reference.c_str()));

    // Frames with map files: every frame of a still picture or when all are asked for, scored
    // once with their maps; otherwise a video's lowest-scoring frames, known only once every
    // frame is scored, scored again with their maps (the maps of every frame are never held).
    const bool maps_wanted = options.heatmaps || options.composites;
    const bool every_frame_mapped =
        maps_wanted && (!result.sequence || options.map_frames == 0 || options.map_frames >= ref.frames.size());
    auto fail = [&](const std::string& error) {
        result.error = error;
        result.frames.clear();
        return result;
    };
    auto mapped = [&](std::size_t f, FrameMaps& maps) -> std::string {
        const zomi_status status = score_with_maps(ref.frames[f], coded.frames[f], ref.width, ref.height, options.block_size, maps);
        if (status != ZOMI_OK)
            return format_message(compare_msg::score_failed, pair.coded.c_str(), pair.reference.c_str(), zomi_status_message(status));
        return write_map_files(options, {index, pair_count, result.sequence, f}, ref.frames[f], coded.frames[f], maps);
    };
    zomi_options settings = zomi_default_options();
    settings.block_size = options.block_size;
    for (std::size_t f = 0; f < ref.frames.size(); ++f) {
        zomi_result scored{};
        if (every_frame_mapped) {
            FrameMaps maps;
            const std::string error = mapped(f, maps);
            if (!error.empty()) return fail(error);
            scored = maps.result;
        } else {
            const zomi_picture reference_picture{ref.frames[f], ref.width, ref.height, 0};
            const zomi_picture coded_picture{coded.frames[f], coded.width, coded.height, 0};
            const zomi_status status = zomi_score(&reference_picture, &coded_picture, &settings, &scored);
            if (status != ZOMI_OK)
                return fail(format_message(compare_msg::score_failed, pair.coded.c_str(), pair.reference.c_str(),
                                           zomi_status_message(status)));
        }
        FrameScore frame;
        for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k) {
            frame.factors[k] = scored.factors[k];
            frame.weighted[k] = scored.weighted[k];
        }
        frame.score = scored.score;
        frame.out_of_range = scored.out_of_range;
        if (result.chroma) {
            std::vector<std::uint8_t> neutral_reference, neutral_coded;
            for (int c = 0; c < 2; ++c) {
                zomi_status status = ZOMI_OK;
                if (!score_chroma_plane(chroma_plane(ref, c, neutral_reference), chroma_plane(coded, c, neutral_coded),
                                        ref.width, ref.height, options.block_size, frame.chroma[c], status))
                    return fail(format_message(compare_msg::score_failed, pair.coded.c_str(), pair.reference.c_str(),
                                               zomi_status_message(status)));
            }
        }
        result.frames.push_back(frame);
    }
    if (!maps_wanted || every_frame_mapped) return result;

    std::vector<double> scores;
    for (const FrameScore& frame : result.frames) scores.push_back(frame.score);
    for (const std::size_t f : lowest_frames(scores, options.map_frames)) {
        FrameMaps maps;
        const std::string error = mapped(f, maps);
        if (!error.empty()) return fail(error);
    }
    return result;
}
