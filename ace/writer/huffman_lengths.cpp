#include "ace/writer/huffman_lengths.h"

#include <algorithm>
#include <numeric>

namespace ace {
namespace {

// Plain Huffman depths over the used symbols (two-queue merge over frequency-sorted leaves).
void BuildDepths(const std::vector<std::uint64_t>& weights, const std::vector<int>& symbols,
                 std::vector<std::uint8_t>& lengths) {
    const std::size_t leafCount = symbols.size();
    std::vector<std::size_t> order(leafCount);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return weights[a] < weights[b]; });

    // Nodes 0..leafCount-1 are leaves, the rest inner nodes in creation order.
    std::vector<std::uint64_t> weight(2 * leafCount);
    std::vector<std::size_t> parent(2 * leafCount, 0);
    for (std::size_t i = 0; i < leafCount; ++i)
        weight[i] = weights[order[i]];
    std::size_t leafNext = 0, innerNext = leafCount, innerEnd = leafCount;
    auto takeLightest = [&]() {
        if (leafNext < leafCount &&
            (innerNext == innerEnd || weight[leafNext] <= weight[innerNext]))
            return leafNext++;
        return innerNext++;
    };
    while (innerEnd < 2 * leafCount - 1) {
        const std::size_t a = takeLightest();
        const std::size_t b = takeLightest();
        weight[innerEnd] = weight[a] + weight[b];
        parent[a] = parent[b] = innerEnd;
        ++innerEnd;
    }
    std::vector<std::uint8_t> depth(2 * leafCount, 0);
    for (std::size_t node = innerEnd - 1; node-- > 0;)
        depth[node] = depth[parent[node]] + 1;
    for (std::size_t i = 0; i < leafCount; ++i)
        lengths[symbols[order[i]]] = static_cast<std::uint8_t>(depth[i]);
}

} // namespace

std::vector<std::uint8_t> HuffmanLengths(const std::vector<std::uint32_t>& frequencies, int limit) {
    std::vector<std::uint8_t> lengths(frequencies.size(), 0);
    std::vector<int> symbols;
    std::vector<std::uint64_t> weights;
    for (std::size_t s = 0; s < frequencies.size(); ++s) {
        if (frequencies[s] == 0) continue;
        symbols.push_back(static_cast<int>(s));
        weights.push_back(frequencies[s]);
    }
    if (symbols.empty()) return lengths;
    if (symbols.size() == 1) {
        lengths[symbols[0]] = 1;
        return lengths;
    }
    for (;;) {
        BuildDepths(weights, symbols, lengths);
        const int longest = *std::max_element(lengths.begin(), lengths.end());
        if (longest <= limit) return lengths;
        for (auto& w : weights)
            w = (w + 1) / 2;
    }
}

} // namespace ace
