// zarvcutter's entry. The main dialog is not built yet: the program starts
// and ends at once.
int main() { return 0; }
