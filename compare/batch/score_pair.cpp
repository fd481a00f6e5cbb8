#include "score_pair.h"

#include <vector>

#include "messages.h"
#include "output/heatmap.h"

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

// Name of a heatmap: PREFIX, then ".pairN" when there are several pairs and ".frameN" for video
// (both counted from 1), then ".factorK.png".
std::string heatmap_path(const std::string& prefix, std::size_t index, std::size_t pair_count, bool sequence,
                         std::size_t frame, int factor) {
    std::string path = prefix;
    if (pair_count > 1) path += ".pair" + std::to_string(index + 1);
    if (sequence) path += ".frame" + std::to_string(frame + 1);
    return path + ".factor" + std::to_string(factor) + ".png";
}

// Scores one pair of planes into `plane`; false when libzomi fails, with its status in `status`.
bool score_plane(const std::uint8_t* reference, const std::uint8_t* coded, int width, int height,
                 const zomi_options& settings, PlaneScore& plane, zomi_result& scored, zomi_status& status) {
    const zomi_picture reference_picture{reference, width, height, 0};
    const zomi_picture coded_picture{coded, width, height, 0};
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

    zomi_options settings = zomi_default_options();
    settings.block_size = options.block_size;
    const std::size_t plane = static_cast<std::size_t>(ref.width) * static_cast<std::size_t>(ref.height);
    std::vector<std::vector<std::uint8_t>> maps;
    if (options.heatmaps) {
        maps.assign(ZOMI_FACTOR_COUNT, std::vector<std::uint8_t>(plane));
        for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k) settings.map_pictures[k] = maps[k].data();
    }
    for (std::size_t f = 0; f < ref.frames.size(); ++f) {
        zomi_result scored{};
        zomi_status status = ZOMI_OK;
        FrameScore frame;
        bool scored_all = score_plane(ref.frames[f], coded.frames[f], ref.width, ref.height, settings, frame, scored, status);
        if (scored_all && result.chroma) {
            // The colour-difference planes by the same pipeline, without maps.
            zomi_options chroma_settings = zomi_default_options();
            chroma_settings.block_size = options.block_size;
            std::vector<std::uint8_t> neutral_reference, neutral_coded;
            for (int c = 0; c < 2 && scored_all; ++c) {
                zomi_result chroma_scored{};
                scored_all = score_plane(chroma_plane(ref, c, neutral_reference), chroma_plane(coded, c, neutral_coded),
                                         ref.width, ref.height, chroma_settings, frame.chroma[c], chroma_scored, status);
            }
        }
        if (!scored_all) {
            result.error = format_message(compare_msg::score_failed, pair.coded.c_str(), pair.reference.c_str(),
                                          zomi_status_message(status));
            result.frames.clear();
            return result;
        }
        result.frames.push_back(frame);
        for (int k = 0; k < ZOMI_FACTOR_COUNT && options.heatmaps; ++k) {
            const std::string path =
                heatmap_path(options.heatmap_prefix, index, pair_count, result.sequence, f, k + 1);
            const HeatmapRange range{k + 1, scored.map_minimum[k], scored.map_maximum[k]};
            const std::string error = write_heatmap(path, maps[k].data(), ref.width, ref.height, range);
            if (!error.empty()) {
                result.error = error;
                result.frames.clear();
                return result;
            }
        }
    }
    return result;
}
