// The program of the layer checks (cmake/vorlan.cmake): it does nothing; what
// matters is that it links.
int main() { return 0; }
