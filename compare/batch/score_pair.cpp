// Scoring one pair: inputs opened, matched, and scored frame by frame on a pool of threads.
#include "score_pair.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "files/output_file.h"
#include "frame_pool.h"
#include "messages.h"
#include "output/output_names.h"
#include "output/save_output.h"
#include "progress.h"
#include "report/frame_maps.h"
#include "report/map_files.h"
#include "score_plane.h"

InputFile* ReferenceCache::get(const std::string& path, const ReadSettings& settings, std::string& error) {
    const bool same = file_ != nullptr && path == path_;
    if (same && file_->is_video() && used_) {
        if (file_->is_stream()) {
            error = format_message(compare_msg::stream_read_once, file_->name().c_str());
            return nullptr;
        }
        file_.reset();
    }
    if (file_ == nullptr || path != path_) {
        file_ = std::make_unique<InputFile>();
        path_ = path;
        error_ = file_->load(path, settings);
        ++loads_;
    }
    used_ = error_.empty() && file_->is_video();
    key_ = error_.empty() && !file_->is_video() ? loads_ : 0;
    error = error_;
    return error_.empty() ? file_.get() : nullptr;
}

namespace {

// One side of a pair, frame after frame.
class Frames {
public:
    explicit Frames(InputFile& file) : file_(file) {}
    // The frame count: known for still pictures and video files, -1 for a video stream (checked
    // as it is read). A video file's frames are all checked here, before any is scored.
    std::string count(long long& frames) {
        if (!file_.is_video()) {
            frames = static_cast<long long>(file_.decoded().frames.size());
            return {};
        }
        frames = -1;
        if (file_.is_stream()) return {};
        return file_.video().check_all_frames(frames);
    }
    // Frame `index` into `luma`, and a video's Cb and Cr into `chroma` when it is not null; false
    // at the end or on a fault (then `error` is set).
    bool next(std::size_t index, std::vector<std::uint8_t>& luma, Y4mChroma* chroma, std::string& error) {
        if (file_.is_video()) return file_.video().next(luma, chroma, error);
        const Decoded& decoded = file_.decoded();
        if (index >= decoded.frames.size()) return false;
        const std::size_t plane = static_cast<std::size_t>(decoded.width) * static_cast<std::size_t>(decoded.height);
        luma.assign(decoded.frames[index], decoded.frames[index] + plane);
        return true;
    }

private:
    InputFile& file_;
};

// The frames of a video that are among its `count` lowest-scoring ones so far, with their
// pictures, kept as frames are scored in any order: at the end, the frames lowest_frames() picks
// (a score that is not a number counting as the lowest, equal scores the earlier frame first),
// without holding every frame.
class LowestFrames {
public:
    struct Kept {
        std::size_t index;
        double key;
        std::vector<std::uint8_t> reference;
        std::vector<std::uint8_t> coded;
    };
    explicit LowestFrames(std::size_t count) : count_(count) {}

    void offer(const FrameTask& task, double score) {
        const double key = std::isnan(score) ? -HUGE_VAL : score;
        const std::lock_guard<std::mutex> lock(mutex_);
        if (kept_.size() == count_) {
            const auto worst = std::max_element(kept_.begin(), kept_.end(), lower);
            if (!lower(Kept{task.index, key, {}, {}}, *worst)) return;
            kept_.erase(worst);
        }
        kept_.push_back({task.index, key, task.reference, task.coded});
    }
    // The kept frames in frame order.
    std::vector<Kept>& in_frame_order() {
        std::sort(kept_.begin(), kept_.end(), [](const Kept& a, const Kept& b) { return a.index < b.index; });
        return kept_;
    }

private:
    static bool lower(const Kept& a, const Kept& b) { return a.key < b.key || (a.key == b.key && a.index < b.index); }
    std::size_t count_;
    std::mutex mutex_;
    std::vector<Kept> kept_;
};

// The factor maps' ranges of one library result (zomi_result, zomi_engine_result) into another.
template <class Target, class Source>
void copy_map_ranges(const Source& from, Target& to) {
    for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k) {
        to.map_minimum[k] = from.map_minimum[k];
        to.map_maximum[k] = from.map_maximum[k];
    }
}

// The engine's result as the one-shot call's struct (which the map files read), and back.
zomi_result plain_result(const zomi_engine_result& scored) {
    zomi_result plain{};
    copy_scores(scored, plain);
    copy_map_ranges(scored, plain);
    return plain;
}

zomi_engine_result scored_of(const zomi_result& plain) {
    zomi_engine_result scored = zomi_engine_default_result();
    copy_scores(plain, scored);
    copy_map_ranges(plain, scored);
    return scored;
}

const char* side_range(InputFile& file) {
    return file.is_video() ? range_name(file.video().layout().limited_range) : file.decoded().luma_range.c_str();
}

// Whether a side has colour: a colour still picture, or a video with Cb and Cr planes.
bool side_colour(InputFile& file) { return file.is_video() ? file.video().layout().colour : file.decoded().colour; }

// The size of a colour side's Cb and Cr planes: a video's at its subsampling, a still picture's
// at its own size.
void side_chroma_size(InputFile& file, int& width, int& height) {
    width = file.is_video() ? file.video().layout().chroma_width : file.width();
    height = file.is_video() ? file.video().layout().chroma_height : file.height();
}

// A side's Cb or Cr plane of one frame: a video frame's own (read with the frame), a still
// picture's own, or for a grey side (a grey picture, a mono video) the plane of 128 every grey
// pixel has (R = G = B gives no colour difference), of `size` samples.
const std::uint8_t* chroma_plane(const std::vector<std::uint8_t>& frame_plane, const Decoded& picture, int c,
                                 std::size_t size, std::vector<std::uint8_t>& neutral) {
    if (!frame_plane.empty()) return frame_plane.data();
    const std::vector<std::uint8_t>& own = c == 0 ? picture.cb : picture.cr;
    if (!own.empty()) return own.data();
    neutral.assign(size, 128);
    return neutral.data();
}

}  // namespace

PairResult score_pair(const PicturePair& pair, std::size_t index, std::size_t pair_count, const Options& options,
                      ReferenceCache& cache, bool show_frames) {
    PairResult result;
    result.reference = pair.reference;
    result.coded = pair.coded;
    result.block_size = options.block_size;

    InputFile* reference = cache.get(pair.reference, options.read, result.error);
    if (reference == nullptr) return result;
    InputFile coded_file;
    result.error = coded_file.load(pair.coded, options.read);
    if (!result.error.empty()) return result;
    InputFile& coded = coded_file;
    if (reference->width() != coded.width() || reference->height() != coded.height()) {
        result.error = format_message(compare_msg::size_mismatch, reference->name().c_str(), reference->width(),
                                      reference->height(), coded.name().c_str(), coded.width(), coded.height());
        return result;
    }
    Frames reference_frames(*reference), coded_frames(coded);
    long long reference_count = -1, coded_count = -1;
    result.error = reference_frames.count(reference_count);
    if (result.error.empty()) result.error = coded_frames.count(coded_count);
    if (!result.error.empty()) return result;
    if (reference_count >= 0 && coded_count >= 0 && reference_count != coded_count) {
        result.error = format_message(compare_msg::frame_mismatch, reference->name().c_str(), reference_count,
                                      coded.name().c_str(), coded_count);
        return result;
    }
    result.notes = reference->notes();
    result.notes.insert(result.notes.end(), coded.notes().begin(), coded.notes().end());
    result.width = reference->width();
    result.height = reference->height();
    result.sequence = reference->is_video() || coded.is_video() || reference->decoded().sequence ||
                      coded.decoded().sequence;
    result.reference_range = side_range(*reference);
    result.coded_range = side_range(coded);

    const int width = result.width, height = result.height;
    // The threads: frames of a video at once (as many as it has, when that is known), each
    // frame's own work split over the threads left over; a still picture's work split over all.
    const int threads = options.threads > 1 ? options.threads : 1;
    const long long known_frames = reference_count >= 0 ? reference_count : coded_count;
    int frame_threads = threads;
    if (known_frames >= 0 && known_frames < frame_threads) frame_threads = static_cast<int>(std::max(1LL, known_frames));
    const int threads_per_frame = threads / frame_threads;
    if (!cache.engines().prepare(frame_threads, threads_per_frame)) {
        result.error = format_message(compare_msg::score_failed, pair.coded.c_str(), pair.reference.c_str(),
                                      zomi_status_message(ZOMI_NO_MEMORY));
        return result;
    }
    // One still reference against many coded pictures: its reference-only work is done once.
    const std::uint64_t reference_key = frame_threads == 1 && !reference->is_video() ? cache.reference_key() : 0;
    zomi_engine_options settings = zomi_engine_default_options();
    settings.block_size = options.block_size;
    const bool sequence = result.sequence;
    result.colour = side_colour(*reference) || side_colour(coded);
    result.chroma = options.read.chroma && result.colour;
    // --chroma: the planes of both sides have one size (a grey side takes the colour side's).
    int chroma_width = width, chroma_height = height;
    if (result.chroma) {
        int sizes[2][2] = {};
        side_chroma_size(*reference, sizes[0][0], sizes[0][1]);
        side_chroma_size(coded, sizes[1][0], sizes[1][1]);
        const bool reference_colour = side_colour(*reference), coded_colour = side_colour(coded);
        if (reference_colour && coded_colour && (sizes[0][0] != sizes[1][0] || sizes[0][1] != sizes[1][1])) {
            result.error = format_message(compare_msg::chroma_size_mismatch, reference->name().c_str(), sizes[0][0],
                                          sizes[0][1], coded.name().c_str(), sizes[1][0], sizes[1][1]);
            result.frames.clear();
            return result;
        }
        chroma_width = reference_colour ? sizes[0][0] : sizes[1][0];
        chroma_height = reference_colour ? sizes[0][1] : sizes[1][1];
    }
    result.jpeg_y = reference->decoded().jpeg_y || coded.decoded().jpeg_y;
    if (result.colour && !result.chroma)
        result.notes.push_back(format_message(compare_msg::chroma_not_scored, pair.coded.c_str(), pair.reference.c_str()));

    // Frames with map files: every frame of a still picture or when all are asked for, scored
    // with their maps; otherwise a video's lowest-scoring frames, known only once every frame is
    // scored, kept as they come and scored again with their maps at the end.
    const bool maps_wanted = options.heatmaps || options.composites;
    const bool every_frame_mapped =
        maps_wanted && (!sequence || options.map_frames == 0 ||
                        (known_frames >= 0 && options.map_frames >= static_cast<std::size_t>(known_frames)));
    LowestFrames lowest(options.map_frames);
    // A frame scored on engine `worker` with every map kept in `maps`, and its map files written.
    auto mapped = [&](int worker, std::size_t f, const std::uint8_t* reference_plane, const std::uint8_t* coded_plane,
                      FrameMaps& maps) -> std::string {
        const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
        zomi_engine_options with_maps = settings;
        maps.width = width;
        maps.height = height;
        for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k) {
            maps.maps[k].assign(count, 0.0);
            maps.stretched[k].assign(count, 0);
            with_maps.factor_maps[k] = maps.maps[k].data();
            with_maps.map_pictures[k] = maps.stretched[k].data();
        }
        const zomi_picture reference_picture{reference_plane, width, height, 0};
        const zomi_picture coded_picture{coded_plane, width, height, 0};
        zomi_engine_result scored = zomi_engine_default_result();
        const zomi_status status =
            cache.engines().score(worker, reference_picture, coded_picture, with_maps, reference_key, scored);
        maps.result = plain_result(scored);
        if (status != ZOMI_OK)
            return format_message(compare_msg::score_failed, pair.coded.c_str(), pair.reference.c_str(),
                                  zomi_status_message(status));
        // The frame's map files take their names together once all are written.
        files::OutputSet frame_files(&run_inputs());
        const std::string error =
            write_map_files(frame_files, options, {index, pair_count, sequence, f}, reference_plane, coded_plane, maps);
        return error.empty() ? publish_outputs(frame_files) : error;
    };
    // --chroma: a colour pair's Cb and Cr planes of one frame, each by the grey planes' pipeline
    // at its own size.
    const std::size_t chroma_size = static_cast<std::size_t>(chroma_width) * static_cast<std::size_t>(chroma_height);
    auto add_chroma = [&](const FrameTask& task, FrameScore& frame) -> std::string {
        if (!result.chroma) return {};
        std::vector<std::uint8_t> neutral_reference, neutral_coded;
        for (int c = 0; c < 2; ++c) {
            zomi_status status = ZOMI_OK;
            const std::size_t p = static_cast<std::size_t>(c);
            if (!score_plane(
                    chroma_plane(task.reference_chroma[p], reference->decoded(), c, chroma_size, neutral_reference),
                    chroma_plane(task.coded_chroma[p], coded.decoded(), c, chroma_size, neutral_coded), chroma_width,
                    chroma_height, options.block_size, frame.chroma[c], status))
                return format_message(compare_msg::score_failed, pair.coded.c_str(), pair.reference.c_str(),
                                      zomi_status_message(status));
        }
        return {};
    };
    auto score_one = [&](int worker, const FrameTask& task, FrameScore& frame) -> std::string {
        if (every_frame_mapped) {
            FrameMaps maps;
            const std::string error = mapped(worker, task.index, task.reference.data(), task.coded.data(), maps);
            frame = frame_score(scored_of(maps.result));
            return error.empty() ? add_chroma(task, frame) : error;
        }
        const zomi_picture reference_picture{task.reference.data(), width, height, 0};
        const zomi_picture coded_picture{task.coded.data(), width, height, 0};
        zomi_engine_result scored = zomi_engine_default_result();
        const zomi_status status =
            cache.engines().score(worker, reference_picture, coded_picture, settings, reference_key, scored);
        if (status != ZOMI_OK)
            return format_message(compare_msg::score_failed, pair.coded.c_str(), pair.reference.c_str(),
                                  zomi_status_message(status));
        frame = frame_score(scored);
        if (maps_wanted) lowest.offer(task, frame.score);
        return add_chroma(task, frame);
    };
    // Out of memory in a thread (a heatmap's buffers) fails the frame, not the process.
    auto score_frame = [&](int worker, const FrameTask& task, FrameScore& frame) -> std::string {
        try {
            return score_one(worker, task, frame);
        } catch (const std::bad_alloc&) {
            return format_message(compare_msg::score_failed, pair.coded.c_str(), pair.reference.c_str(),
                                  zomi_status_message(ZOMI_NO_MEMORY));
        }
    };
    FrameProgress progress(pair.coded, show_frames && sequence);
    FramePool pool(frame_threads, score_frame, [&](std::size_t scored) { progress.frame_done(scored); });

    std::string error;
    for (std::size_t f = 0;; ++f) {
        FrameTask task = pool.spare();
        task.index = f;
        const bool have_reference =
            reference_frames.next(f, task.reference, result.chroma ? &task.reference_chroma : nullptr, error);
        if (!error.empty()) break;
        const bool have_coded = coded_frames.next(f, task.coded, result.chroma ? &task.coded_chroma : nullptr, error);
        if (!error.empty()) break;
        if (have_reference != have_coded) {
            // A stream ended before the other side: the counts differ.
            const InputFile& ended = have_reference ? coded : *reference;
            const InputFile& longer = have_reference ? *reference : coded;
            error = format_message(compare_msg::frames_ended, ended.name().c_str(), static_cast<long long>(f),
                                   longer.name().c_str());
            break;
        }
        if (!have_reference) break;
        if (!pool.submit(std::move(task))) break;
    }
    const std::string scoring_error = pool.finish(result.frames);
    progress.clear();
    // A fault in an earlier frame comes first; a reading fault comes after every frame read.
    result.error = !scoring_error.empty() ? scoring_error : error;
    if (result.error.empty() && maps_wanted && !every_frame_mapped) {
        for (LowestFrames::Kept& kept : lowest.in_frame_order()) {
            FrameMaps maps;
            result.error = mapped(0, kept.index, kept.reference.data(), kept.coded.data(), maps);
            if (!result.error.empty()) break;
        }
    }
    if (!result.error.empty()) result.frames.clear();
    return result;
}
