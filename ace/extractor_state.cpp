#include "ace/extractor_state.h"

namespace ace {

void ResetExtractionState(ExtractorState& state) {
    ExtractorState fresh;
    fresh.reportError = std::move(state.reportError);
    fresh.stream = state.stream;
    fresh.archiveInfo = state.archiveInfo; // every archive header sets it again
    fresh.stream.Rewind();
    state = std::move(fresh);
}

} // namespace ace
