// One QApplication (offscreen) for the tests that need widgets.
#pragma once

#include <QApplication>

QApplication& testApp();
