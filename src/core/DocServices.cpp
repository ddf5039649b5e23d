/*
 * Holds a non-owning pointer to the active drawing services, initially null.
 */
#include "core/DocServices.h"

namespace {
CDocServices* g_pActiveServices = nullptr;
}

CDocServices* GetActiveServices() { return g_pActiveServices; }
void SetActiveServices(CDocServices* services) { g_pActiveServices = services; }
