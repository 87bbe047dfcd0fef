Select top 0 * from CKY_YingYeXiaoShouMingXi
