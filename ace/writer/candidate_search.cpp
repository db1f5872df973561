#include "ace/writer/candidate_search.h"

#include "ace/format_constants.h"

#include <algorithm>
#include <stdexcept>
#include <system_error>

namespace ace {
namespace {

// The longest copy a position may be offered: a length symbol plus the largest bonus.
constexpr std::size_t kLongestCandidate = kMaxLengthSymbol + 4;

} // namespace

CandidateSearch::CandidateSearch(std::uint64_t streamSize, int depth, std::size_t niceLength,
                                 bool searchAhead)
    : trees_(streamSize), depth_(depth), niceLength_(niceLength), start_{0} {
    if (!searchAhead) return;
    try {
        thread_ = std::thread(&CandidateSearch::Run, this);
    } catch (const std::system_error&) {
        // No thread to be had: the caller's thread searches, with the same result.
    }
}

CandidateSearch::~CandidateSearch() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

CandidateSearch::Hold::Hold(CandidateSearch& search) : search_(search) {
    std::unique_lock lock(search_.mutex_);
    search_.held_ = true;
    search_.changed_.wait(lock, [&] { return !search_.working_; });
}

CandidateSearch::Hold::~Hold() {
    {
        std::lock_guard lock(search_.mutex_);
        search_.held_ = false;
    }
    search_.changed_.notify_all();
}

void CandidateSearch::SetStream(std::span<const std::uint8_t> stream, bool complete) {
    trees_.SetStream(stream);
    stream_ = stream.data();
    streamSize_ = stream.size();
    // A position is searched only once every byte its longest copy could cover is loaded, so
    // that what it finds does not depend on when it is searched.
    dataLimit_ = complete                          ? streamSize_
                 : streamSize_ > kLongestCandidate ? streamSize_ - kLongestCandidate
                                                   : 0;
}

void CandidateSearch::Slide(std::size_t shift) {
    if (base_ < shift) throw std::logic_error("slide past candidates still needed");
    trees_.Slide(shift);
    goingOn_.Clear();
    base_ -= shift;
    searched_ -= shift;
    consumed_ -= shift;
    dataLimit_ -= std::min(dataLimit_, shift);
    skipUntil_ -= std::min(skipUntil_, shift);
}

std::size_t CandidateSearch::Limit() const {
    return std::min(dataLimit_, consumed_ + kAhead);
}

void CandidateSearch::Search(std::size_t from, std::size_t to, std::vector<CopyCandidate>& list,
                             std::vector<std::uint32_t>& start) {
    // Inside a long copy its source holds the same bytes and searching finds nothing new; the
    // copy itself goes on from here, for a parse that starts anew here.
    const auto goOn = [&](std::size_t p) {
        const std::size_t limit = std::min(kLongestCandidate, streamSize_ - p);
        const std::size_t reach = goingOn_.Length(stream_, p, skipDistance_, limit);
        if (reach >= 2)
            list.push_back(
                {static_cast<std::uint32_t>(skipDistance_), static_cast<std::uint32_t>(reach)});
    };
    // What a search found decides how the positions after it are searched.
    const auto settle = [&](std::size_t p, std::size_t best, std::size_t bestDistance) {
        if (best >= niceLength_) {
            skipUntil_ = p + best;
            skipDistance_ = bestDistance;
            misses_ = 0;
        } else {
            // A copy of four bytes may pay at any distance; shorter ones hardly ever do.
            misses_ = best >= 4 ? 0 : misses_ + 1;
        }
    };
    for (std::size_t p = from; p < to; ++p) {
        start.push_back(static_cast<std::uint32_t>(list.size()));
        const std::size_t limit = std::min(kLongestCandidate, streamSize_ - p);
        if (p < skipUntil_) {
            // Two positions of the copy at a time where their walks can share the waits.
            if (p + 1 < skipUntil_ && p + 1 < to && trees_.InsertTwo(p, depth_)) {
                goOn(p);
                ++p;
                start.push_back(static_cast<std::uint32_t>(list.size()));
            } else {
                trees_.InsertUpTo(p + 1, depth_);
            }
            goOn(p);
            continue;
        }
        std::size_t best = 0, bestDistance = 0;
        const auto keep = [&](std::size_t distance, std::size_t length) {
            list.push_back(
                {static_cast<std::uint32_t>(distance), static_cast<std::uint32_t>(length)});
            best = length;
            bestDistance = distance;
        };
        // Where nothing has matched for a while (incompressible data) only every
        // kSparseStep-th position joins the trees; the others just look at their tree's root,
        // which still finds a copy of what was inserted.
        if (misses_ >= kSparseAfter && p % kSparseStep != 0) {
            trees_.Prefetch(p + 1);
            trees_.Probe(p, limit, keep);
            settle(p, best, bestDistance);
            continue;
        }
        // The next position is searched too, side by side with this one, unless this one's
        // result may make it a probe (misses grow by one at most). Should this one find a long
        // copy, the next joins the trees all the same, and what its search found is dropped.
        if (p + 1 < to && (misses_ + 1 < kSparseAfter || (p + 1) % kSparseStep == 0)) {
            trees_.Prefetch(p + 2);
            next_.clear();
            std::size_t nextBest = 0, nextDistance = 0;
            const std::size_t nextLimit = std::min(kLongestCandidate, streamSize_ - p - 1);
            if (trees_.SearchTwo(p, limit, nextLimit, depth_, niceLength_, keep,
                                 [&](std::size_t distance, std::size_t length) {
                                     next_.push_back({static_cast<std::uint32_t>(distance),
                                                      static_cast<std::uint32_t>(length)});
                                     nextBest = length;
                                     nextDistance = distance;
                                 })) {
                settle(p, best, bestDistance);
                ++p;
                start.push_back(static_cast<std::uint32_t>(list.size()));
                if (p < skipUntil_) {
                    goOn(p);
                } else {
                    list.insert(list.end(), next_.begin(), next_.end());
                    settle(p, nextBest, nextDistance);
                }
                continue;
            }
        }
        trees_.Prefetch(p + 1);
        trees_.Search(p, limit, depth_, niceLength_, keep);
        settle(p, best, bestDistance);
    }
}

void CandidateSearch::Publish(std::size_t to, const std::vector<CopyCandidate>& list,
                              const std::vector<std::uint32_t>& start) {
    const auto offset = static_cast<std::uint32_t>(list_.size());
    start_.pop_back();
    for (const std::uint32_t s : start)
        start_.push_back(offset + s);
    list_.insert(list_.end(), list.begin(), list.end());
    start_.push_back(static_cast<std::uint32_t>(list_.size()));
    searched_ = to;
}

void CandidateSearch::Run() {
    std::vector<CopyCandidate> list;
    std::vector<std::uint32_t> start;
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stop_ || (!held_ && searched_ < Limit()); });
        if (stop_) return;
        const std::size_t from = searched_, to = std::min(Limit(), from + kBatch);
        working_ = true;
        lock.unlock();
        list.clear();
        start.clear();
        Search(from, to, list, start);
        lock.lock();
        Publish(to, list, start);
        working_ = false;
        changed_.notify_all();
    }
}

void CandidateSearch::Take(std::size_t pos, std::size_t count, std::vector<CopyCandidate>& list,
                           std::vector<std::uint32_t>& start) {
    std::unique_lock lock(mutex_);
    if (pos != consumed_ || pos + count > dataLimit_)
        throw std::logic_error("candidates asked out of order or beyond the loaded bytes");
    if (thread_.joinable()) {
        changed_.notify_all();
        changed_.wait(lock, [&] { return searched_ >= pos + count; });
    } else if (searched_ < pos + count) {
        std::vector<CopyCandidate> more;
        std::vector<std::uint32_t> moreStart;
        Search(searched_, pos + count, more, moreStart);
        Publish(pos + count, more, moreStart);
    }
    const std::size_t first = start_[pos - base_];
    list.assign(list_.begin() + first, list_.begin() + start_[pos + count - base_]);
    start.resize(count + 1);
    for (std::size_t i = 0; i <= count; ++i)
        start[i] = static_cast<std::uint32_t>(start_[pos - base_ + i] - first);
    consumed_ = pos + count;
    if (consumed_ - base_ >= kAhead) {
        // Drop what the parse has taken.
        const std::uint32_t dropped = start_[consumed_ - base_];
        list_.erase(list_.begin(), list_.begin() + dropped);
        start_.erase(start_.begin(),
                     start_.begin() + static_cast<std::ptrdiff_t>(consumed_ - base_));
        for (auto& s : start_)
            s -= dropped;
        base_ = consumed_;
    }
    lock.unlock();
    changed_.notify_all();
}

} // namespace ace
