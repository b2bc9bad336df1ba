/*
 * The constructor publishes the application object through a file-local pointer that Current
 * returns; the destructor withdraws it.
 */
#include "ui/application.h"

namespace zelvor {

namespace {

CApplication* g_application = nullptr;

}  // namespace

CApplication::CApplication() {
    g_application = this;
}

CApplication::~CApplication() {
    if (g_application == this) g_application = nullptr;
}

CApplication* CApplication::Current() {
    return g_application;
}

}  // namespace zelvor
