/*
 * Maps header and package-selection results to the NoticeBox text and exit code; success maps to a
 * null text with code 0.
 */
#include "payload_failures.h"

#include "exit_codes.h"

PayloadFailure DescribeFailure(HeaderResult result) {
    switch (result) {
    case HeaderComplete:
        return {nullptr, 0};
    case HeaderMarkerMissing:
        return {kNoHeaderText, ExitHeaderMissing};
    case HeaderNoEndMark:
        return {kHeaderIncompleteText, ExitHeaderIncomplete};
    case HeaderTooManyPackages:
        return {kTooManyPackagesText, ExitHeaderIncomplete};
    }
    // Reached only for a value outside the enumerators, which counts as an incomplete header.
    return {kHeaderIncompleteText, ExitHeaderIncomplete};
}

PayloadFailure DescribeFailure(SelectResult result) {
    if (result == SelectFound) return {nullptr, 0};
    return {kNoPackageText, ExitHeaderMissing};
}
