/*
 * Inverts a square matrix through a single LU factorisation held in a temporary.
 */
#include "processing/MatrixInverse.h"

Eigen::MatrixXd invertMatrix(const Eigen::MatrixXd &m)
{
    const Eigen::PartialPivLU<Eigen::MatrixXd> lu(m);
    return lu.inverse();
}
