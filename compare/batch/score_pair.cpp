#include "score_pair.h"

#include <vector>

#include "files/output_file.h"
#include "messages.h"
#include "output/heatmap.h"
#include "output/output_names.h"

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

    zomi_options settings = zomi_default_options();
    settings.block_size = options.block_size;
    const std::size_t plane = static_cast<std::size_t>(ref.width) * static_cast<std::size_t>(ref.height);
    std::vector<std::vector<std::uint8_t>> maps;
    // The pair's heatmaps, every frame's, take their names together once all are written.
    files::OutputSet heatmaps(&run_inputs());
    std::vector<std::uint8_t> png;
    if (options.heatmaps) {
        maps.assign(ZOMI_FACTOR_COUNT, std::vector<std::uint8_t>(plane));
        for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k) settings.map_pictures[k] = maps[k].data();
    }
    for (std::size_t f = 0; f < ref.frames.size(); ++f) {
        const zomi_picture reference_picture{ref.frames[f], ref.width, ref.height, 0};
        const zomi_picture coded_picture{coded.frames[f], coded.width, coded.height, 0};
        zomi_result scored{};
        const zomi_status status = zomi_score(&reference_picture, &coded_picture, &settings, &scored);
        if (status != ZOMI_OK) {
            result.error = format_message(compare_msg::score_failed, pair.coded.c_str(), pair.reference.c_str(),
                                          zomi_status_message(status));
            result.frames.clear();
            return result;
        }
        FrameScore frame;
        for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k) {
            frame.factors[k] = scored.factors[k];
            frame.weighted[k] = scored.weighted[k];
        }
        frame.score = scored.score;
        frame.out_of_range = scored.out_of_range;
        result.frames.push_back(frame);
        for (int k = 0; k < ZOMI_FACTOR_COUNT && options.heatmaps; ++k) {
            const std::string path =
                heatmap_path(options.heatmap_prefix, index, pair_count, result.sequence, f, k + 1);
            const HeatmapRange range{k + 1, scored.map_minimum[k], scored.map_maximum[k]};
            std::string error = encode_heatmap(path, maps[k].data(), ref.width, ref.height, range, png);
            if (error.empty()) {
                std::size_t file = 0;
                files::OutputStatus status = heatmaps.create(path, file);
                if (status.ok()) status = heatmaps.write(file, png.data(), png.size());
                if (status.ok()) status = heatmaps.finish(file);
                if (!status.ok()) error = output_message(status);
            }
            if (!error.empty()) {
                result.error = error;
                result.frames.clear();
                return result;
            }
        }
    }
    if (const files::OutputStatus status = heatmaps.publish(); !status.ok()) {
        result.error = output_message(status);
        result.frames.clear();
    }
    return result;
}
