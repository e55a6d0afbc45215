#include "app/program.hpp"

int main(int argc, char** argv) {
    return app::programMain(argc, argv);
}
