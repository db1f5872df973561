#include "payload_failures.h"

PayloadFailure DescribeFailure(HeaderResult result) {
    switch (result) {
    case HeaderComplete:
        return {nullptr, 0};
    case HeaderMarkerMissing:
        return {kNoHeaderText, 2};
    case HeaderNoEndMark:
        return {kHeaderIncompleteText, 3};
    case HeaderTooManyPackages:
        return {kTooManyPackagesText, 3};
    }
    return {kHeaderIncompleteText, 3};
}

PayloadFailure DescribeFailure(SelectResult result) {
    if (result == SelectFound) return {nullptr, 0};
    return {kNoPackageText, 2};
}
