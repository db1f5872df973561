// Process-wide named queues ("\QUEUES\..."): elements carry an address and a length that the
// reader receives as written, ordered FIFO, LIFO or by priority.
#pragma once

#include "os2_process.h"

#include <string>

namespace cp {

// Writes one element to the queue of that name on behalf of the system (a session's end).
// On success the queue owns data until a reader takes it; the reader frees it with DosFreeMem,
// or closing the queue frees it. On failure the caller still owns data.
APIRET WriteSystemQueueElement(const std::string& queueName, PID pid, ULONG request, ULONG cbData,
                               PVOID data);

// Whether a queue of that name exists now.
bool QueueExists(const std::string& queueName);

} // namespace cp
