/*
 * Defines the shared pointer to the document area, null at start.
 */
#include "DocumentArea.h"

KV::DocumentArea* KV::document_area = nullptr;
