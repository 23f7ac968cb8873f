// Queues that are linked through their owner's own records.
#include "host/services.h"

namespace ferrolink::host {

void InitQueueHeader(QueueHeader* queue) { *queue = {}; }

// The elements are the caller's, so there is nothing to free.
void DisposeQueueHeader(QueueHeader* queue) { *queue = {}; }

void EnqueueElement(QueueElement* element, QueueHeader* queue) {
  element->next = nullptr;
  if (queue->tail) {
    queue->tail->next = element;
  } else {
    queue->head = element;
  }
  queue->tail = element;
}

ResultCode DequeueElement(QueueElement* element, QueueHeader* queue) {
  QueueElement* previous = nullptr;
  QueueElement* found = queue->head;
  while (found && found != element) previous = std::exchange(found, found->next);
  if (!found) return ErrBadParameter;
  if (previous) {
    previous->next = found->next;
  } else {
    queue->head = found->next;
  }
  if (queue->tail == found) queue->tail = previous;
  return ResultOK;
}

}  // namespace ferrolink::host
