// The copy candidates of every stream position, for the optimal parse: found with binary trees,
// on a thread of their own that runs ahead of the parse on a large stream, or on the caller's
// thread. Which positions are searched and what is found depends on the bytes alone, never on
// how far the thread has got, so both ways write the same archive.
#pragma once

#include "ace/writer/long_match_memo.h"
#include "ace/writer/tree_match_finder.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

namespace ace {

struct CopyCandidate {
    std::uint32_t distance; // >= 1
    std::uint32_t length;   // each longer than the one before at the same position
};

class CandidateSearch {
public:
    // `searchAhead`: search on a thread of its own.
    CandidateSearch(std::uint64_t streamSize, int depth, std::size_t niceLength, bool searchAhead);
    ~CandidateSearch();
    CandidateSearch(const CandidateSearch&) = delete;
    CandidateSearch& operator=(const CandidateSearch&) = delete;

    // The stream's buffer may change only while a Hold lives: the thread is stopped meanwhile.
    class Hold {
    public:
        explicit Hold(CandidateSearch& search);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        CandidateSearch& search_;
    };
    // Under a Hold: the bytes loaded so far; `complete` once they are the whole stream.
    // Positions within a longest copy of the loaded end wait until more is loaded.
    void SetStream(std::span<const std::uint8_t> stream, bool complete);
    // Under a Hold: the buffer dropped its first `shift` bytes (a multiple of kWindowSize).
    void Slide(std::size_t shift);

    // The candidates of positions [pos, pos + count), which follow those taken before: `list`
    // gets them in position order, `start[i]` the index of position pos + i's first and
    // start[count] the end. Their lengths may pass pos + count.
    void Take(std::size_t pos, std::size_t count, std::vector<CopyCandidate>& list,
              std::vector<std::uint32_t>& start);

private:
    // Positions searched without a copy of four bytes before the search thins out.
    static constexpr std::size_t kSparseAfter = 256;
    static constexpr std::size_t kSparseStep = 8;
    // How far the thread may run ahead of the parse, in positions.
    static constexpr std::size_t kAhead = std::size_t{1} << 16;
    // Positions searched between two looks at the shared state.
    static constexpr std::size_t kBatch = 1024;

    // Searches positions [from, to) into `list`/`start` (start gets one entry per position).
    void Search(std::size_t from, std::size_t to, std::vector<CopyCandidate>& list,
                std::vector<std::uint32_t>& start);
    // Under mutex_: adds the candidates of positions [searched_, to).
    void Publish(std::size_t to, const std::vector<CopyCandidate>& list,
                 const std::vector<std::uint32_t>& start);
    std::size_t Limit() const; // the first position that may not be searched yet
    void Run();                // the thread

    TreeMatchFinder trees_;
    int depth_;
    std::size_t niceLength_;
    // The searcher's own state: where a long copy makes searching pointless, and the run of
    // positions without a copy.
    std::size_t skipUntil_ = 0, skipDistance_ = 0;
    std::size_t misses_ = 0;
    const std::uint8_t* stream_ = nullptr;
    std::size_t streamSize_ = 0;
    LongMatchMemo goingOn_;           // how far the long copy goes on, position after position
    std::vector<CopyCandidate> next_; // the candidates of a position searched beside another

    // Shared with the thread, under mutex_: the candidates of positions [base_, searched_).
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<CopyCandidate> list_;
    std::vector<std::uint32_t> start_; // per position from base_, then one past the last
    std::size_t base_ = 0;
    std::size_t searched_ = 0;
    std::size_t consumed_ = 0;  // the parse has taken every position before this
    std::size_t dataLimit_ = 0; // positions from here need more of the stream
    bool held_ = false, working_ = false, stop_ = false;
    std::thread thread_;
};

} // namespace ace
