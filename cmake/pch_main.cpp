// Only here so the shared precompiled headers have a target to be built in.
int main() { return 0; }
