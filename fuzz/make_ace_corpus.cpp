// Writes seed inputs for fuzz_ace_walker into the folder named on the command line.
#include "ace_stream_builder.h"

#include <fstream>
#include <random>
#include <string>

using namespace acetest;

namespace {

// Each seed is one mode byte, which the target reads first, followed by the body; a mode 1 seed
// also gets a "-repair" twin under mode 9 through the recursive call.
void Write(const std::string& dir, const std::string& name, std::uint8_t mode, const Bytes& body) {
    std::ofstream out(dir + "/" + name, std::ios::binary);
    out.put(static_cast<char>(mode));
    out.write(reinterpret_cast<const char*>(body.data()),
              static_cast<std::streamsize>(body.size()));
    // Whole archives also go in with their checks repaired after each mutation.
    if (mode == 1) Write(dir, name + "-repair", 9, body);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const std::string dir = argv[1];
    // A fixed seed makes every run write the same corpus.
    std::mt19937 rng(1);
    Bytes text;
    for (int i = 0; i < 3000; ++i)
        text.push_back("the quick brown fox "[i % 20]);
    std::vector<Token> tokens;
    for (int i = 0; i < 20; ++i)
        tokens.push_back(Token::Lit(text[i]));
    // Match(19, n) copies from 20 bytes back, one period of the phrase, as the mixed loop below
    // shows with d + 1. Lengths go 257 at a time: eleven full matches from 20 reach 2847, and a
    // twelfth of 153 ends at 3000.
    for (std::size_t done = 20; done < text.size(); done += 257)
        tokens.push_back(Token::Match(
            19, static_cast<unsigned>(std::min<std::size_t>(257, text.size() - done))));
    Bytes mixed;
    std::vector<Token> mixedTokens;
    for (int i = 0; i < 400; ++i) {
        mixed.push_back(static_cast<std::uint8_t>(rng()));
        mixedTokens.push_back(Token::Lit(mixed.back()));
    }
    // The 400 random literals come first, so even distance 300 (301 bytes back) stays inside the
    // data.
    for (std::uint32_t d : {1u, 300u, 9u}) {
        mixedTokens.push_back(Token::Match(d, 10));
        for (int i = 0; i < 10; ++i)
            mixed.push_back(mixed[mixed.size() - d - 1]);
    }
    mixedTokens.push_back(Token::Again(2, 5));
    // The bytes expected for Again(2, 5) are taken 301 back, from the 300 distance among the three
    // just used.
    for (int i = 0; i < 5; ++i)
        mixed.push_back(mixed[mixed.size() - 300 - 1]);

    const MemberSpec packed = PackedMember(text, tokens);
    const MemberSpec stored = PackedMember(FromText("stored bytes"), {});
    const MemberSpec second = PackedMember(mixed, mixedTokens);
    Write(dir, "archive-plain", 1, ArchiveOf({packed, stored, second}, false));
    // These are the same members in another order, once not solid and once solid.
    Write(dir, "archive-solid", 1, ArchiveOf({stored, packed, second}, true));
    Bytes withOther =
        Concat({ArchiveHeader(), Block(2, 1, {4, 0, 0, 0}), FromText("data"), Member(stored)});
    Write(dir, "archive-other-block", 1, withOther);
    // Raw packed data, wrapped by the target: control bytes then the data.
    auto raw = [&](const std::string& name, std::uint8_t mode, const MemberSpec& m) {
        // The unpacked size goes in low byte first, 16 bits only: 3000 for the text and 435 for
        // the mixed data both fit.
        Bytes body{static_cast<std::uint8_t>(m.unpackedSize),
                   static_cast<std::uint8_t>(m.unpackedSize >> 8)};
        body.insert(body.end(), m.data.begin(), m.data.end());
        Write(dir, name, mode, body);
    };
    raw("raw-text", 0, packed);
    raw("raw-mixed-solid", 2, second);
    return 0;
}
