// The menu: load a system from a data file (item 1), solve it, show it and
// write "result.txt" (item 2), until Esc.
#include "app/menu.h"

#include <iostream>
#include <string>

#include "app/data_file.h"
#include "app/lvalue.h"
#include "app/result_file.h"
#include "matrix/matrix6.h"
#include "platform/console.h"
#include "platform/progress_line.h"
#include "platform/text_file.h"
#include "platform/typed_name.h"
#include "solver/linear_solve.h"
#include "solver/solve_progress.h"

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

// Menu item 1: loads a system from the data file the user names.
void loadSystem(TMatrix<double>& a_b)
{
    clrscr();
    std::cout << "Введите имя файла:" << std::endl;
    std::string str;
    platform::readName(std::cin, str, [] {
        std::cout << "Введите имя файла или нажмите Ctrl-D, чтобы вернуться в меню" << std::endl;
    });
    platform::TextInFile in_file(str);
    if (!in_file.fail()) {
        {
            platform::ProgressLine progress("Чтение файла", [&in_file] { return in_file.buffer().shareRead(); });
            readSystem(in_file, a_b);
        }
        a_b.writeArray(std::cout);
    } else {
        std::cout << "Не могу открыть файл \"" << platform::asTyped(str) << "\"" << std::endl;
    }
    getch();
}

// Menu item 2: solves the loaded system, shows it and writes "result.txt".
void solveSystem(TMatrix<double>& a_b)
{
    TMatrix<double> x;
    clrscr();
    std::cout << "Решение СЛАУ" << std::endl;
    std::cout << "Расширенная матрица системы:" << std::endl;
    a_b.writeArray(std::cout);
    int n = a_b.getSizeRow();
    TMatrix<double> a(lvalue(a_b.getPart(1, 1, n, n)));
    TMatrix<double> b(lvalue(a_b.getCol(n + 1)));
    {
        platform::ProgressLine progress("Решение СЛАУ", solveProgress);
        x = linearSolveGaussColLead(a, b);
    }
    std::cout << "Решение: " << std::endl;
    x.writeArray(std::cout);

    platform::TextOutFile out_file("result.txt");
    if (!out_file.fail()) {
        writeResult(out_file, a_b, x);
        // A full disk must not pass in silence.
        if (out_file.fail())
            std::cout << "Не могу записать файл \"result.txt\"" << std::endl;
    } else {
        std::cout << "Не могу создать файл \"result.txt\"" << std::endl;
    }
    getch();
}

}  // namespace

int runMenu()
{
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
            loadSystem(a_b);
        else
            solveSystem(a_b);
    }
    return 0;
}
