// A small program to stand in for the installer runtime, so the payload can be built and
// examined before the real runtime exists.
int main() {
    return 0;
}
