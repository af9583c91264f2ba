// entry point comes with the shell
int main() { return 0; }
