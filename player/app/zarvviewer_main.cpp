// zarvviewer's entry. The player's main window is not built yet: the program
// starts and ends at once.
int main() { return 0; }
