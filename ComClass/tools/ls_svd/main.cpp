// ls_svd: tries the relaxation chain of the library on a test record.
#include "ComClass/tools/ls_svd/LsSvd.h"

#include <iostream>

int main() { return zelt::tools::RunLsSvd(std::cin, std::cout, std::cerr); }
