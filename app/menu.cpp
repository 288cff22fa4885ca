// The menu: load a system from a data file (item 1), solve it, show it and
// write "result.txt" (item 2), until Esc.
#include "app/menu.h"

#include <cstring>
#include <iostream>
#include <string>

#include <omp.h>

#include "app/result_file.h"
#include "app/thread_start.h"
#include "matrix/matrix6.h"
#include "platform/console.h"
#include "platform/cp866.h"
#include "platform/output_buffer.h"
#include "platform/progress_line.h"
#include "platform/text_file.h"
#include "platform/typed_name.h"
#include "reading/data_file.h"
#include "solver/linear_solve.h"
#include "solver/solve_system.h"

namespace {

using platform::clrscr;
using platform::getch;
using platform::kEscKey;

void showMenu()
{
    std::cout << "Решение систем линейных алгебраических уравнений" << std::endl;
    std::cout << "Метод Гаусса. Выбор ведущего элемента по столбцу" << std::endl;
    std::cout << std::endl;
    std::cout << "1   - Ввести данные из файла" << std::endl;
    std::cout << "2   - Решить СЛАУ" << std::endl;
    std::cout << "Esc - Выход" << std::endl;
    std::cout << std::endl;
    std::cout << std::endl;
}

// Shows a matrix: line by line on a terminal, elsewhere in whole buffers.
void show(TMatrix<double>& m)
{
    platform::FlushesHeld whole_text(std::cout);
    m.writeArray(std::cout);
}

// Menu item 1: loads a system from the data file the user names.
void loadSystem(TMatrix<double>& a_b, int threads)
{
    clrscr();
    std::cout << "Введите имя файла:" << std::endl;
    std::string str;
    platform::readName(std::cin, str, [] {
        std::cout << "Введите имя файла или нажмите Ctrl-D, чтобы вернуться в меню" << std::endl;
    });
    platform::TextInFile in_file(str, platform::TextInBuf::kReadSize, platform::readAheadFor(threads));
    if (!in_file.fail()) {
        {
            platform::ProgressLine progress("Чтение файла", [&in_file] { return in_file.buffer().shareRead(); });
            readSystem(in_file, a_b);
        }
        // A read that failed is no end of the data: say so, instead of
        // showing the zeros of what was not read.
        if (const int reason = in_file.buffer().readError(); reason != 0)
            std::cout << "Не могу прочитать файл \"" << platform::echoedText(str) << "\": " << std::strerror(reason)
                      << std::endl;
        else
            show(a_b);
    } else {
        std::cout << "Не могу открыть файл \"" << platform::echoedText(str) << "\"" << std::endl;
    }
    getch();
}

// Menu item 2: solves the loaded system, shows it and writes "result.txt".
void solveSystem(TMatrix<double>& a_b, int threads)
{
    clrscr();
    std::cout << "Решение СЛАУ" << std::endl;
    std::cout << "Расширенная матрица системы:" << std::endl;
    show(a_b);
    SolveOutcome solved = [&a_b, threads] {
        SolveProgress progress;
        const SolveOptions options{
            .threads = threads, .progress = &progress, .on_singular_column = printSingularColumn};
        platform::ProgressLine line("Решение СЛАУ", [&progress] { return progress.share(); });
        return solveAugmented(a_b, options);
    }();
    TMatrix<double>& x = solved.x;
    std::cout << "Решение: " << std::endl;
    show(x);

    switch (writeResultFile("result.txt", a_b, x).outcome) {
    case ResultFileWrite::Outcome::Written: break;
    case ResultFileWrite::Outcome::NotCreated: std::cout << "Не могу создать файл \"result.txt\"" << std::endl; break;
    case ResultFileWrite::Outcome::NotWritten: std::cout << "Не могу записать файл \"result.txt\"" << std::endl; break;
    }
    getch();
}

}  // namespace

int runMenu()
{
    const int threads = startThreads(omp_get_max_threads()).count;
    platform::Console console;
    TMatrix<double> a_b;
    std::cout.setf(std::ios::showpoint);
    for (;;) {
        clrscr();
        showMenu();
        char ch;
        do
            ch = static_cast<char>(getch());
        while (ch != '1' && ch != '2' && ch != kEscKey);
        if (ch == kEscKey)
            break;
        if (ch == '1')
            loadSystem(a_b, threads);
        else
            solveSystem(a_b, threads);
    }
    return 0;
}
