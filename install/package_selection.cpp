/*
 * Selects the package at index; when that fails, shows the described text and ends the process
 * with its exit code.
 */
#include "package_selection.h"

#include "message_boxes.h"
#include "os2.h"
#include "payload_failures.h"
#include "self_file_reader.h"

void SelectPackageOrExit(int index) {
    const PayloadFailure failure = DescribeFailure(SelectPackage(index));
    if (failure.text == nullptr) return;
    NoticeBox("%s", failure.text);
    DosExit(EXIT_PROCESS, static_cast<ULONG>(failure.exitCode));
}
