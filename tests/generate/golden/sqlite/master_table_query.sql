select * from CKY_YingYeXiaoShou LIMIT 0
