#include "ace/writer/huffman_lengths.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <stdexcept>

namespace ace {
namespace {

// Plain Huffman depths over `n` leaves sorted by ascending weight (two-queue merge). `node` has
// room for 2n entries and starts with the leaves' weights; `parent` has room for 2n. Afterwards
// node[i] is leaf i's depth.
template <typename Parent> void MergeDepths(std::uint64_t* node, Parent* parent, std::size_t n) {
    // Nodes 0..n-1 are leaves, the rest inner nodes in creation order.
    std::size_t leafNext = 0, innerNext = n, innerEnd = n;
    auto takeLightest = [&]() {
        if (leafNext < n && (innerNext == innerEnd || node[leafNext] <= node[innerNext]))
            return leafNext++;
        return innerNext++;
    };
    while (innerEnd < 2 * n - 1) {
        const std::size_t a = takeLightest();
        const std::size_t b = takeLightest();
        node[innerEnd] = node[a] + node[b];
        parent[a] = parent[b] = static_cast<Parent>(innerEnd);
        ++innerEnd;
    }
    // Depths overwrite the weights, root first.
    node[innerEnd - 1] = 0;
    for (std::size_t k = innerEnd - 1; k-- > 0;)
        node[k] = node[parent[k]] + 1;
}

// Plain Huffman depths over leaves sorted by ascending weight; returns the deepest depth.
int BuildDepths(const std::vector<std::uint64_t>& weight, std::vector<std::uint8_t>& depthOut) {
    const std::size_t leafCount = weight.size();
    thread_local std::vector<std::uint64_t> node;
    thread_local std::vector<std::size_t> parent;
    node.assign(2 * leafCount, 0);
    parent.assign(2 * leafCount, 0);
    std::copy(weight.begin(), weight.end(), node.begin());
    MergeDepths(node.data(), parent.data(), leafCount);
    depthOut.resize(leafCount);
    int deepest = 0;
    for (std::size_t i = 0; i < leafCount; ++i) {
        depthOut[i] = static_cast<std::uint8_t>(std::min<std::uint64_t>(node[i], 255));
        deepest = std::max<int>(deepest, depthOut[i]);
    }
    return deepest;
}

// Package-merge: the optimal depths no deeper than `limit` for leaves sorted by ascending
// weight. Each level's list merges the leaves with the pairs of the level below; the 2n-2
// lightest items of the top list decide the depths, each leaf counting once per level it is
// chosen on.
void PackageMerge(const std::vector<std::uint64_t>& weight, int limit,
                  std::vector<std::uint8_t>& depthOut) {
    const std::size_t n = weight.size();
    struct Item {
        std::uint64_t weight;
        int leaf; // -1 for a package of items 2k, 2k+1 of the list below
    };
    std::vector<std::vector<Item>> lists(static_cast<std::size_t>(limit));
    for (int level = 0; level < limit; ++level) {
        auto& list = lists[static_cast<std::size_t>(level)];
        const std::vector<Item>* below =
            level ? &lists[static_cast<std::size_t>(level - 1)] : nullptr;
        const std::size_t packages = below ? below->size() / 2 : 0;
        list.reserve(n + packages);
        std::size_t leaf = 0, pack = 0;
        while (leaf < n || pack < packages) {
            const std::uint64_t packWeight =
                pack < packages ? (*below)[2 * pack].weight + (*below)[2 * pack + 1].weight : 0;
            if (pack >= packages || (leaf < n && weight[leaf] <= packWeight)) {
                list.push_back({weight[leaf], static_cast<int>(leaf)});
                ++leaf;
            } else {
                list.push_back({packWeight, -1});
                ++pack;
            }
        }
    }
    // Walk down from the top: the first `take` items of a level are chosen; the packages among
    // them choose the first 2*packages items of the level below.
    depthOut.assign(n, 0);
    std::size_t take = 2 * n - 2;
    for (int level = limit - 1; level >= 0 && take > 0; --level) {
        const auto& list = lists[static_cast<std::size_t>(level)];
        std::size_t packages = 0;
        for (std::size_t i = 0; i < take; ++i) {
            if (list[i].leaf >= 0)
                ++depthOut[static_cast<std::size_t>(list[i].leaf)];
            else
                ++packages;
        }
        take = 2 * packages;
    }
}

// Huffman depths for at most kSmallAlphabet symbols without touching the heap, as the pre-code
// needs them many times per table; returns the deepest depth (a lone used symbol gets 1).
constexpr std::size_t kSmallAlphabet = 16;
int SmallHuffman(std::span<const std::uint32_t> frequencies, std::span<std::uint8_t> lengths) {
    std::array<std::uint64_t, kSmallAlphabet> keys{};
    std::size_t n = 0;
    for (std::size_t s = 0; s < frequencies.size(); ++s) {
        if (!frequencies[s]) continue;
        // Insertion by (frequency, symbol), as the general path sorts.
        const std::uint64_t key = std::uint64_t{frequencies[s]} << 32 | s;
        std::size_t i = n++;
        for (; i > 0 && keys[i - 1] > key; --i)
            keys[i] = keys[i - 1];
        keys[i] = key;
    }
    if (n == 0) return 0;
    if (n == 1) {
        lengths[static_cast<std::uint32_t>(keys[0])] = 1;
        return 1;
    }
    std::array<std::uint64_t, 2 * kSmallAlphabet> node{};
    std::array<std::uint8_t, 2 * kSmallAlphabet> parent{};
    for (std::size_t i = 0; i < n; ++i)
        node[i] = keys[i] >> 32;
    MergeDepths(node.data(), parent.data(), n);
    int deepest = 0;
    for (std::size_t i = 0; i < n; ++i) {
        lengths[static_cast<std::uint32_t>(keys[i])] = static_cast<std::uint8_t>(node[i]);
        deepest = std::max<int>(deepest, static_cast<int>(node[i]));
    }
    return deepest;
}

} // namespace

std::vector<std::uint8_t> HuffmanLengths(const std::vector<std::uint32_t>& frequencies, int limit) {
    std::vector<std::uint8_t> lengths(frequencies.size(), 0);
    HuffmanLengths(std::span<const std::uint32_t>(frequencies), limit,
                   std::span<std::uint8_t>(lengths));
    return lengths;
}

void HuffmanLengths(std::span<const std::uint32_t> frequencies, int limit,
                    std::span<std::uint8_t> lengths) {
    if (lengths.size() != frequencies.size()) throw std::invalid_argument("length count differs");
    std::fill(lengths.begin(), lengths.end(), std::uint8_t{0});
    if (frequencies.size() <= kSmallAlphabet && limit >= 1 &&
        SmallHuffman(frequencies, lengths) <= limit)
        return;
    std::fill(lengths.begin(), lengths.end(), std::uint8_t{0});
    // Used symbols sorted by frequency, ties by symbol: frequency in the high bits of one key.
    thread_local std::vector<std::uint64_t> keys;
    keys.clear();
    for (std::size_t s = 0; s < frequencies.size(); ++s)
        if (frequencies[s] != 0) keys.push_back(std::uint64_t{frequencies[s]} << 32 | s);
    if (keys.empty()) return;
    if (keys.size() == 1) {
        lengths[static_cast<std::uint32_t>(keys[0])] = 1;
        return;
    }
    if (limit < 1 || limit > 32 || (keys.size() - 1) >> limit != 0)
        throw std::invalid_argument("code length limit too short for the symbols used");

    std::sort(keys.begin(), keys.end());
    thread_local std::vector<std::uint64_t> weight;
    weight.resize(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
        weight[i] = keys[i] >> 32;
    thread_local std::vector<std::uint8_t> depth;
    // Plain Huffman is optimal whenever it keeps within the limit, and cheaper to build.
    if (BuildDepths(weight, depth) > limit) PackageMerge(weight, limit, depth);
    for (std::size_t i = 0; i < keys.size(); ++i)
        lengths[static_cast<std::uint32_t>(keys[i])] = depth[i];
}

} // namespace ace
