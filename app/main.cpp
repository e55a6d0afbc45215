#include "app/program.hpp"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

int main(int argc, char** argv) {
#if defined(__GLIBC__)
    // One allocator pool for every thread: the scratch memory of the asset worker (float
    // canvases, synthesis buffers) is given back and reused instead of staying in a pool of its
    // own for the rest of the run.
    mallopt(M_ARENA_MAX, 1);
#endif
    return app::programMain(argc, argv);
}
